/*
 * Works out which number a page shows, how it is written, where it stands and in which colour. A
 * page index becomes a number through the configured start, the number becomes text in the chosen
 * format, and the text is measured from built-in Helvetica metrics to place its baseline origin in
 * a margin band. The functions share no state, so measuring and drawing agree only if both use the
 * same text and font size.
 */
#include "export/PDFPageNumbers.h"

#include "document/ThemeColor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

// Advance widths of Helvetica in thousandths of an em (its AFM metrics), for
// the characters page numbers are made of.
int helveticaAdvance(QChar c)
{
    // Indexed by distance from 'A', so the order must stay alphabetical with one entry per letter;
    // the next table works the same way from 'a'.
    static constexpr std::array<int, 26> upper{667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833,
                                               722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611};
    static constexpr std::array<int, 26> lower{556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833,
                                               556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500};
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return 556;
    if (u >= u'A' && u <= u'Z')
        return upper[u - u'A'];
    if (u >= u'a' && u <= u'z')
        return lower[u - u'a'];
    if (u == u'-')
        return 333;
    return 556;
}

// Top of the character's ink in thousandths of an em: cap height for capitals,
// figure height for digits, ascender or x-height for small letters.
int helveticaInkTop(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return 703;
    // Descenders add nothing: g, p, q and y count as x-height letters, because only ink above the
    // baseline matters here.
    if (u >= u'a' && u <= u'z')
        return QStringView(u"bdfhijklt").contains(c) ? 718 : 523;
    if (u == u'-')
        return 322;
    return 718;
}

// Far beyond the dialog's 1 to 999, small enough that numerals stay short.
constexpr int64_t startNumberLimit = 9999;
// Pages of one document; only keeps the sum well inside 64 bits.
constexpr int64_t pageIndexLimit = int64_t(1) << 40;

} // namespace

QString romanNumeral(int64_t value)
{
    // The greedy loop needs descending order with the subtractive pairs in their places: 14 takes
    // X, skips V, then takes IV and leaves nothing for I.
    static constexpr std::array<std::pair<int64_t, const char *>, 13> table{{
        {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
        {40, "XL"}, {10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}, {1, "I"},
    }};
    QString text;
    for (const auto &[amount, letters] : table) {
        while (value >= amount) {
            text += QLatin1String(letters);
            value -= amount;
        }
    }
    return text;
}

QString letterNumber(int64_t value)
{
    QString text;
    while (value >= 1) {
        // Letters have no zero digit, so one is taken off before each division: 28 gives remainder
        // 1 (B) and leaves 1, which gives A, hence AB.
        const int64_t remainder = (value - 1) % 26;
        text.prepend(QChar(u'A' + char16_t(remainder)));
        value = (value - 1) / 26;
    }
    return text;
}

QString pageNumberText(int64_t number, PageNumberFormat format)
{
    switch (format) {
    case PageNumberFormat::arabic:
        return QString::number(number);
    case PageNumberFormat::romanUpper:
        return romanNumeral(number);
    case PageNumberFormat::romanLower:
        return romanNumeral(number).toLower();
    case PageNumberFormat::letterUpper:
        return letterNumber(number);
    case PageNumberFormat::letterLower:
        return letterNumber(number).toLower();
    }
    return QString::number(number);
}

int64_t pageNumberFor(const PageNumberConfig &config, int64_t pageIndex)
{
    // A start of 0 or below can give results under 1, for which the Roman and letter formats
    // return empty text.
    return std::clamp(config.startNumber, -startNumberLimit, startNumberLimit)
        + std::clamp<int64_t>(pageIndex, 0, pageIndexLimit);
}

double helveticaTextWidth(const QString &text, double fontSize)
{
    int64_t units = 0;
    for (const QChar c : text)
        units += helveticaAdvance(c);
    return double(units) * fontSize / 1000.0;
}

double helveticaInkHeight(const QString &text, double fontSize)
{
    int top = 0;
    for (const QChar c : text)
        top = std::max(top, helveticaInkTop(c));
    return double(top) * fontSize / 1000.0;
}

QPointF pageNumberOrigin(const QString &text, double fontSize, PageNumberPosition position, TextDirection direction,
                         const QSizeF &pageSize, const QMarginsF &margins)
{
    enum class Side { left, centre, right };
    Side side = Side::centre;
    bool top = false;
    switch (position) {
    case PageNumberPosition::topLeft:
        top = true;
        side = Side::left;
        break;
    case PageNumberPosition::topCenter:
        top = true;
        break;
    case PageNumberPosition::topRight:
        top = true;
        side = Side::right;
        break;
    case PageNumberPosition::bottomLeft:
        side = Side::left;
        break;
    case PageNumberPosition::bottomCenter:
        break;
    case PageNumberPosition::bottomRight:
        side = Side::right;
        break;
    }
    // Mirrored before x is computed, so the text width is taken off on the side where the number
    // finally stands.
    if (direction == TextDirection::rtl && side != Side::centre)
        side = side == Side::left ? Side::right : Side::left;

    const double width = helveticaTextWidth(text, fontSize);
    double x = 0;
    switch (side) {
    case Side::left:
        x = margins.left();
        break;
    case Side::centre:
        // Centred between the margins, not on the paper: width 600, margins 50 and 70 and text 20
        // wide give 50 + 460 / 2 = 280.
        x = margins.left() + (pageSize.width() - margins.left() - margins.right() - width) / 2;
        break;
    case Side::right:
        x = pageSize.width() - margins.right() - width;
        break;
    }
    // y grows upwards, so the top band is measured down from the page height. A bottom margin of
    // 40 with digits at 10 points puts the baseline at 20 - 7.03 / 2, about 16.5.
    const double bandCentre = top ? pageSize.height() - margins.top() / 2 : margins.bottom() / 2;
    return {x, bandCentre - helveticaInkHeight(text, fontSize) / 2};
}

QColor pageNumberColour(const std::optional<QColor> &page)
{
    // The readable minimum for small text.
    constexpr double minimumContrast = ThemeColor::readableContrast;
    const QColor paper = page.value_or(QColor(Qt::white));
    const bool darkPage = ThemeColor::contrastRatio(paper, Qt::white) > ThemeColor::contrastRatio(paper, Qt::black);
    const QColor soft = darkPage ? QColor(0xcc, 0xcc, 0xcc) : QColor(0x33, 0x33, 0x33);
    if (ThemeColor::contrastRatio(soft, paper) >= minimumContrast)
        return soft;
    // Takes whichever of black and white contrasts more with the paper; the result is not tested
    // against the minimum again.
    return darkPage ? QColor(Qt::white) : QColor(Qt::black);
}
