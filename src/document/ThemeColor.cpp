/*
 * Reads a theme's colour text, tells how light the colour is and picks text that can be read on
 * it. There are two ways in: scanHexNumber() takes any text and yields some number for rgb() and
 * the weighted sums, while pageColor() gives no value for text it cannot resolve. The contrast
 * functions work on pageColor() results, and readableOn(), readableShade() and halfway() fall back
 * to the caller's own text when a colour cannot be resolved. Nothing is kept between calls except
 * constant tables and patterns built on first use.
 */
#include "document/ThemeColor.h"

#include <QColor>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <cmath>

namespace ThemeColor {

uint64_t scanHexNumber(const QString &text)
{
    const QString digits = text.trimmed().remove(QLatin1Char('#'));
    qsizetype i = 0;
    // Trimming ran while the "#" was still there, so "# fff" arrives here with a leading space.
    while (i < digits.size() && digits.at(i).isSpace())
        ++i;
    if (i + 1 < digits.size() && digits.at(i) == QLatin1Char('0')
        && (digits.at(i + 1) == QLatin1Char('x') || digits.at(i + 1) == QLatin1Char('X')))
        i += 2;
    uint64_t value = 0;
    for (; i < digits.size(); ++i) {
        const char16_t c = digits.at(i).unicode();
        int v;
        if (c >= u'0' && c <= u'9')
            v = c - u'0';
        else if (c >= u'a' && c <= u'f')
            v = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            v = c - u'A' + 10;
        else
            break;
        // Like the platform scanner, a number too long for 64 bits saturates.
        value = value > (UINT64_MAX >> 4) ? UINT64_MAX : (value << 4) | uint64_t(v);
    }
    return value;
}

Rgb rgb(const QString &text)
{
    const uint64_t number = scanHexNumber(text);
    return {double((number >> 16) & 0xff) / 255.0, double((number >> 8) & 0xff) / 255.0,
            double(number & 0xff) / 255.0};
}

double perceivedBrightness(const QString &text)
{
    const Rgb c = rgb(text);
    return 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue;
}

double relativeLuminance(const QString &text)
{
    const QString digits = text.trimmed().remove(QLatin1Char('#'));
    QString widened = text;
    // The check puts the "#" back, so a bare "fff" is widened too, while "0x1" is left to the
    // scanner. Only three digits are doubled, which drops a short alpha: "#f80c" becomes "ff8800".
    if ((digits.size() == 3 || digits.size() == 4) && isHexColor(QLatin1Char('#') + digits)) {
        widened.clear();
        for (int i = 0; i < 3; ++i)
            widened += QString(2, digits.at(i));
    }
    const Rgb c = rgb(widened);
    return 0.2126 * c.red + 0.7152 * c.green + 0.0722 * c.blue;
}

bool isDarkForPage(const QString &text)
{
    // The weights add up to 1, so a grey is judged by its own level: "#7f7f7f" (0.498) is dark,
    // "#808080" (0.502) is not.
    return relativeLuminance(text) < 0.5;
}

bool isDarkForCode(const QString &codeBackground, const QString &background)
{
    // name() turns a colour name such as "navy" into "#000080", which the hex scanner behind
    // isDarkForPage() can read.
    if (const std::optional<QColor> surface = pageColor(codeBackground))
        return isDarkForPage(surface->name());
    return isDarkForPage(background);
}

bool isHexColor(const QString &text)
{
    const qsizetype digits = text.size() - 1;
    if (!text.startsWith(QLatin1Char('#')) || (digits != 3 && digits != 4 && digits != 6 && digits != 8))
        return false;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
            return false;
    }
    return true;
}

namespace {

// Expects lower-case text, because the entries are stored in lower case.
bool isColorName(const QString &lowered)
{
    static const QSet<QString> names = [] {
        QSet<QString> all{QStringLiteral("transparent"), QStringLiteral("currentcolor"),
                          QStringLiteral("rebeccapurple")};
        for (const QString &name : QColor::colorNames())
            all.insert(name.toLower());
        return all;
    }();
    return names.contains(lowered);
}

bool isColorFunction(const QString &lowered)
{
    // Keeping parentheses out of the arguments refuses nested calls such as calc() or var().
    static const QRegularExpression call(QStringLiteral(R"(^(rgba?|hsla?|hwb|lab|lch|oklab|oklch)\(([^()]*)\)$)"));
    static const QRegularExpression separators(QStringLiteral(R"([\s,/]+)"));
    static const QRegularExpression argument(
        QStringLiteral(R"(^(none|[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?(%|deg|rad|grad|turn)?)$)"));
    const QRegularExpressionMatch match = call.match(lowered);
    if (!match.hasMatch())
        return false;
    // Commas, spaces and slashes count alike, so "rgb(0 0 0 / 50%)" splits into four arguments.
    const QStringList arguments = match.captured(2).split(separators, Qt::SkipEmptyParts);
    if (arguments.size() < 3 || arguments.size() > 4)
        return false;
    for (const QString &value : arguments) {
        if (!argument.match(value).hasMatch())
            return false;
    }
    return true;
}

} // namespace

bool isCssColor(const QString &text)
{
    if (isHexColor(text))
        return true;
    const QString lowered = text.toLower();
    return isColorName(lowered) || isColorFunction(lowered);
}

std::optional<QColor> pageColor(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (isHexColor(trimmed)) {
        QString digits = trimmed.mid(1);
        // Both short forms double every digit, alpha included: "#1234" becomes "11223344", of
        // which "112233" is kept below. Qt reads eight digits as alpha first, so handing over all
        // of them would shift the channels.
        if (digits.size() <= 4) {
            QString widened;
            for (const QChar c : std::as_const(digits))
                widened += QString(2, c);
            digits = widened;
        }
        // CSS puts the alpha last; the page is judged as if it were opaque.
        return QColor(QLatin1Char('#') + digits.left(6));
    }
    const QString lowered = trimmed.toLower();
    if (lowered == QLatin1String("rebeccapurple"))
        return QColor(0x66, 0x33, 0x99);
    // isColorName() accepts these two words as valid CSS, but neither names a fixed opaque colour.
    if (lowered != QLatin1String("transparent") && lowered != QLatin1String("currentcolor") && isColorName(lowered))
        return QColor(lowered);
    return std::nullopt;
}

namespace {

// Undoes the sRGB curve before weighting, unlike relativeLuminance(), so the two differ widely:
// "#808080" is about 0.216 here and 0.502 there. Thresholds for one do not carry over to the
// other.
double linearLuminance(const QColor &colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = linearLuminance(a);
    const double lb = linearLuminance(b);
    // The order of the arguments does not matter. The 0.05 keeps the divisor above zero: white
    // against black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString readableOn(const QString &background, const QStringList &candidates)
{
    const std::optional<QColor> surface = pageColor(background);
    // Has to come before first(), which needs a non-empty list.
    if (candidates.isEmpty())
        return QStringLiteral("#000000");
    if (!surface || !pageColor(candidates.first()))
        return candidates.first();
    for (const QString &candidate : candidates) {
        const std::optional<QColor> colour = pageColor(candidate);
        if (colour && contrastRatio(*colour, *surface) >= readableContrast)
            return candidate;
    }
    // The two ratios multiply to 21, so the larger is at least about 4.58 and this last resort
    // still meets readableContrast.
    return contrastRatio(Qt::black, *surface) >= contrastRatio(Qt::white, *surface) ? QStringLiteral("#000000")
                                                                                    : QStringLiteral("#FFFFFF");
}

QString readableShade(const QString &background, const QString &colour)
{
    const std::optional<QColor> surface = pageColor(background);
    const std::optional<QColor> text = pageColor(colour);
    if (!surface || !text || contrastRatio(*text, *surface) >= readableContrast)
        return colour;
    const bool darker = contrastRatio(Qt::black, *surface) >= contrastRatio(Qt::white, *surface);
    const QColor hsl = text->toHsl();
    // Going through name() rounds to 8 bits per channel, so the contrast is measured on the exact
    // colour that is returned.
    const auto shade = [&hsl](double lightness) {
        return QColor(QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), float(lightness)).name());
    };
    // Lightness moves the contrast one way only: search between the colour's
    // own lightness (too faint) and the end that reads best, on the colours
    // as they will be written.
    double faint = hsl.lightnessF();
    double reads = darker ? 0.0 : 1.0;
    // The loop relies on `reads` holding a lightness that passes, so the end point is tested
    // first.
    if (contrastRatio(shade(reads), *surface) < readableContrast)
        return shade(reads).name();
    // Each step halves the gap. From faint 0.6 and reads 0, the middle 0.3 becomes `reads` if it
    // passes, else `faint`. Only passing values reach `reads`, so the result reads well; 24
    // halvings are far finer than 8-bit channels.
    for (int step = 0; step < 24; ++step) {
        const double middle = (faint + reads) / 2;
        (contrastRatio(shade(middle), *surface) >= readableContrast ? reads : faint) = middle;
    }
    return shade(reads).name();
}

QString halfway(const QString &colour, const QString &other)
{
    const std::optional<QColor> a = pageColor(colour);
    const std::optional<QColor> b = pageColor(other);
    if (!a || !b)
        return colour;
    // The added 1 rounds halves up: 0 and 255 give 128, so black and white meet at "#808080".
    return QColor((a->red() + b->red() + 1) / 2, (a->green() + b->green() + 1) / 2, (a->blue() + b->blue() + 1) / 2)
        .name();
}

} // namespace ThemeColor
