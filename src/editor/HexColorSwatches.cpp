/*
 * Finds hex colour codes in text with one shared pattern and turns them into coloured ranges.
 * Scanning a whole text and looking up a single clicked character both pass their matches through
 * the same check of digit count and colour, so they agree on what a code is. Positions found in a
 * piece of text are shifted by an offset to fit the whole.
 */
#include "editor/HexColorSwatches.h"

#include "platform/HexColor.h"

#include <QRegularExpression>

namespace HexColorSwatches {
namespace {

const QRegularExpression &hexPattern()
{
    // The word boundary rejects longer runs: nine hex digits after the "#" give no match rather
    // than a code of the first eight. Runs of 5 or 7 digits do match and are dropped in codeOf().
    thread_local const QRegularExpression expression(QStringLiteral("#([0-9a-fA-F]{3,8})\\b"));
    return expression;
}

std::optional<ColorCode> codeOf(const QRegularExpressionMatch &match, int offset)
{
    const qsizetype digits = match.capturedLength(1);
    if (digits != 3 && digits != 4 && digits != 6 && digits != 8)
        return std::nullopt;
    const std::optional<QColor> color = colorFromHexRGBA(match.captured(1));
    if (!color)
        return std::nullopt;
    return ColorCode{offset + int(match.capturedStart(0)), int(match.capturedLength(0)), *color};
}

} // namespace

QVector<ColorCode> colorCodes(const QString &text, int offset)
{
    QVector<ColorCode> codes;
    // Spares text without a "#" the cost of the pattern search.
    if (!text.contains(QLatin1Char('#')))
        return codes;
    auto matches = hexPattern().globalMatch(text);
    while (matches.hasNext()) {
        if (const auto code = codeOf(matches.next(), offset))
            codes << *code;
    }
    return codes;
}

QVector<Swatch> swatches(const QString &text, int offset, bool collapse, int caret)
{
    QVector<Swatch> result;
    for (const ColorCode &code : colorCodes(text, offset))
        result << swatchOf(code, collapse, caret);
    return result;
}

Swatch swatchOf(const ColorCode &code, bool collapse, int caret)
{
    // For a code at 10 with length 7, carets 10 to 17 count as inside, so even with `collapse`
    // only the "#" is painted and the digits stay readable while being edited.
    const bool caretInside = caret >= code.start && caret <= code.start + code.length;
    return Swatch{code.start, collapse && !caretInside ? code.length : 1, code.color};
}

std::optional<ColorCode> codeAt(const QString &text, int index)
{
    if (index < 0 || index >= text.size())
        return std::nullopt;
    // For index 20 the window is [12, 29): a nine-character code ending at the index starts at 12,
    // and one starting at the index ends at 29. A code whose "#" falls before the window can't
    // match, nor can it reach the index.
    const int from = std::max(index - 8, 0);
    const int to = std::min<int>(index + 9, int(text.size()));
    const QString window = text.mid(from, to - from);
    auto matches = hexPattern().globalMatch(window);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const int start = from + int(match.capturedStart(0));
        const int end = start + int(match.capturedLength(0));
        if (index < start || index >= end)
            continue;
        // A code cut off by the window's end is no code when the text goes on
        // with more word characters.
        if (end == to && to < text.size() && (text.at(to).isLetterOrNumber() || text.at(to) == QLatin1Char('_')))
            continue;
        if (const auto code = codeOf(match, from))
            return code;
    }
    return std::nullopt;
}

QString hexCode(const QColor &color)
{
    const QColor rgb = color.toRgb();
    // Truncates rather than rounds, so 0.5 gives 127 and is written as "7f". Alpha is not written.
    const auto component = [](float value) { return int(std::clamp(value, 0.0f, 1.0f) * 255.0f); };
    return QStringLiteral("#%1%2%3")
        .arg(component(rgb.redF()), 2, 16, QLatin1Char('0'))
        .arg(component(rgb.greenF()), 2, 16, QLatin1Char('0'))
        .arg(component(rgb.blueF()), 2, 16, QLatin1Char('0'));
}

} // namespace HexColorSwatches
