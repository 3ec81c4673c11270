/*
 * Prepares text, lengths and picture sizes for the XML of a Word document. Text takes one path:
 * forEachAllowedRun walks the UTF-16 units and hands over stretches of permitted characters, which
 * sanitizeXMLCharacters copies unchanged and appendEscaped copies with entities put in. The
 * numeric helpers report no failure: unusable input gets a substitute value and results are held
 * within bounds. Nothing is kept between calls.
 */
#include "export/DocxXml.h"

#include <algorithm>
#include <cmath>

namespace DocxXml {

namespace {

bool isXMLChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

// Unicode keeps these for a program's own use, never for interchange; ours
// are the marks around formulas in the syntax tree, which no reader may see.
bool isNoncharacter(char32_t c)
{
    // The mask clears bit 0 and the plane bits, so one test catches the last two code points of
    // every plane: 0x1FFFE and 0x1FFFF both become 0xFFFE.
    return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

bool isWritten(char32_t c)
{
    return isXMLChar(c) && !isNoncharacter(c);
}

// Calls visit(begin, length) for every stretch of allowed UTF-16 units.
template <typename Visit>
void forEachAllowedRun(QStringView text, Visit visit)
{
    const qsizetype size = text.size();
    // First unit not yet handed over; everything from here up to i is allowed.
    qsizetype runStart = 0;
    qsizetype i = 0;
    while (i < size) {
        const char16_t u = text[i].unicode();
        qsizetype length = 1;
        bool allowed;
        if (QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(text[i + 1].unicode())) {
            length = 2;
            allowed = isWritten(QChar::surrogateToUcs4(u, text[i + 1].unicode()));
        } else {
            allowed = !QChar::isSurrogate(u) && isWritten(u);
        }
        if (!allowed) {
            // Two rejected characters in a row leave nothing between them, so no empty run is
            // reported. For 'a', U+0001, 'b' the calls are visit(0, 1) here and visit(2, 1) after
            // the loop.
            if (i > runStart)
                visit(runStart, i - runStart);
            runStart = i + length;
        }
        i += length;
    }
    if (size > runStart)
        visit(runStart, size - runStart);
}

// The caller must have checked that four bytes exist from offset on.
uint32_t bigEndian32(const QByteArray &data, qsizetype offset)
{
    // Where char is signed, a byte such as 0x89 would widen to 0xFFFFFF89 and spoil the bytes it
    // is combined with, hence uint8_t first.
    const auto byte = [&](qsizetype i) { return uint32_t(uint8_t(data[offset + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

} // namespace

QString sanitizeXMLCharacters(const QString &text)
{
    QString out;
    out.reserve(text.size());
    forEachAllowedRun(text, [&](qsizetype start, qsizetype length) { out += QStringView(text).mid(start, length); });
    return out;
}

void appendEscaped(QString &out, QStringView text)
{
    forEachAllowedRun(text, [&](qsizetype start, qsizetype length) {
        const QStringView run = text.mid(start, length);
        qsizetype plainStart = 0;
        // Going unit by unit cannot split a surrogate pair, since all five escaped characters are
        // ASCII. For "a<b" the match at 1 appends "a" and "&lt;", and the tail "b" follows after
        // the loop.
        for (qsizetype i = 0; i < run.size(); ++i) {
            const char16_t c = run[i].unicode();
            QLatin1String entity;
            switch (c) {
            case u'&': entity = QLatin1String("&amp;"); break;
            case u'<': entity = QLatin1String("&lt;"); break;
            case u'>': entity = QLatin1String("&gt;"); break;
            case u'"': entity = QLatin1String("&quot;"); break;
            case u'\'': entity = QLatin1String("&apos;"); break;
            // Continues the for loop, so plain characters gather until the next entity or the end.
            default: continue;
            }
            out += run.mid(plainStart, i - plainStart);
            out += entity;
            plainStart = i + 1;
        }
        out += run.mid(plainStart);
    });
}

QString escapeXML(const QString &text)
{
    QString out;
    out.reserve(text.size() + 16);
    appendEscaped(out, text);
    return out;
}

QSize pngPixelSize(const QByteArray &data)
{
    // 64 bits hold any unsigned 32-bit field, so an oversized side is caught below instead of
    // turning negative.
    int64_t width = 0;
    int64_t height = 0;
    // The height field ends at byte 24, so shorter data is never read.
    if (data.size() >= 24 && data.startsWith(QByteArrayLiteral("\x89PNG"))) {
        width = bigEndian32(data, 16);
        height = bigEndian32(data, 20);
    }
    // A PNG side is at most 2^31 - 1 by the format; larger values are no PNG.
    if (width <= 0 || width > INT32_MAX)
        width = 400;
    if (height <= 0 || height > INT32_MAX)
        height = 300;
    return QSize(int(width), int(height));
}

int64_t clamped(int64_t value, int64_t minimum, int64_t maximum)
{
    return std::clamp(value, minimum, maximum);
}

int64_t pointsToTwips(double points, int64_t minimum, int64_t maximum, int64_t fallback)
{
    // std::clamp would pass NaN through, and converting NaN to an integer is undefined.
    if (std::isnan(points))
        return fallback;
    const double twips = std::trunc(points * 20.0);
    // Clamped while still a double, because infinity or a huge value does not fit int64_t. 10.99
    // points give 219.8 and so 219 twips, if the bounds allow.
    return int64_t(std::clamp(twips, double(minimum), double(maximum)));
}

Extent pictureExtent(QSize pixels)
{
    constexpr int64_t emuPerPixel = 9525;
    constexpr int64_t maxWidth = 5486400;   // six inches
    int64_t cx = int64_t(pixels.width()) * emuPerPixel;
    int64_t cy = int64_t(pixels.height()) * emuPerPixel;
    // The height must be scaled before cx is overwritten. 1152 × 576 pixels give 10972800 ×
    // 5486400 EMU, which becomes 5486400 × 2743200. Only the width triggers scaling; a tall,
    // narrow picture keeps its height.
    if (cx > maxWidth) {
        cy = int64_t(std::trunc(double(maxWidth) / double(cx) * double(cy)));
        cx = maxWidth;
    }
    return {clamped(cx, 1, maxEmu), clamped(cy, 1, maxEmu)};
}

} // namespace DocxXml
