#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <cstdint>

// Small pieces of the Word writer: text made safe for XML, picture sizes and
// the unit conversions, each kept within what Word accepts.
namespace DocxXml {

// Keeps only the characters XML 1.0 allows (tab, LF, CR, U+0020–U+D7FF,
// U+E000–U+FFFD, U+10000–U+10FFFF), judged by scalar value: a surrogate pair
// is one character and stays, a lone surrogate is dropped. Noncharacters
// (U+FDD0–U+FDEF and every U+xFFFE, U+xFFFF) are dropped as well: they are
// the program's own marks inside the text, such as those around formulas.
QString sanitizeXMLCharacters(const QString &text);

// sanitizeXMLCharacters, then the five predefined entities.
QString escapeXML(const QString &text);
// The same, appended to out (the writer's hot path).
void appendEscaped(QString &out, QStringView text);

// Width and height in pixels from a PNG header (the big-endian numbers at
// offsets 16 and 20); 400 × 300 for data that is no PNG, and for a zero
// value (each side on its own).
QSize pngPixelSize(const QByteArray &data);

// Points to twentieths of a point, truncated, within [minimum, maximum];
// a value that is not a number gives `fallback`.
int64_t pointsToTwips(double points, int64_t minimum, int64_t maximum, int64_t fallback);

// Bounds Word accepts.
constexpr int64_t maxTwips = 31680;             // 22 inches, the largest page or margin
constexpr int64_t minPageTwips = 144;           // 0.1 inch
constexpr int64_t minHalfPoints = 2;            // font sizes, w:sz
constexpr int64_t maxHalfPoints = 3276;
constexpr int64_t maxEmu = 27273042316900;      // the largest drawing extent

// The extent in EMU of a picture of the given pixels at 96 dpi, scaled down
// to six inches wide when wider, each side at least 1 EMU and at most maxEmu.
struct Extent
{
    int64_t cx = 0;
    int64_t cy = 0;
};
Extent pictureExtent(QSize pixels);

int64_t clamped(int64_t value, int64_t minimum, int64_t maximum);

} // namespace DocxXml
