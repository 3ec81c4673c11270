#pragma once

#include <QColor>
#include <QString>
#include <QVector>

#include <optional>

// Hex colour codes written in the text (#f80, #ff8800, #ff880080) and the
// swatches painted over them.
namespace HexColorSwatches {

struct Swatch
{
    int start = 0; // UTF-16 offsets of the painted range
    int length = 0;
    QColor color;

    bool operator==(const Swatch &) const = default;
};

struct ColorCode
{
    int start = 0; // the "#"
    int length = 0; // "#" and the digits
    QColor color;
};

// Every usable code in `text` (3, 4, 6 or 8 digits ending at a word
// boundary); `offset` is added to the positions.
QVector<ColorCode> colorCodes(const QString &text, int offset = 0);

// The painted ranges: the "#" alone, or with `collapse` the whole code unless
// the caret lies within it (its end included). caret < 0: no caret.
QVector<Swatch> swatches(const QString &text, int offset, bool collapse, int caret);
Swatch swatchOf(const ColorCode &code, bool collapse, int caret);

// The code under a clicked character: searched in a window of 8 characters
// before and 9 after `index` (the far end of an 8-digit code is 8 characters
// after its "#"), the first code containing `index`.
std::optional<ColorCode> codeAt(const QString &text, int index);

// A picked colour as written back into the text: "#rrggbb", lower-case, each
// component × 255 truncated.
QString hexCode(const QColor &color);

} // namespace HexColorSwatches
