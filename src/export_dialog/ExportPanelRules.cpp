/*
 * Turns export settings into what a panel displays and turns entered values back into what is
 * stored. Lengths are kept in points and converted at the edges, colours are resolved from
 * override to theme to a fixed fallback, and the menus come from lists built on first use. The
 * functions keep no state besides those constant lists, so the returned references stay valid for
 * the life of the program. resetToDefaults is the one that acts outward, through the callback it
 * is given.
 */
#include "export_dialog/ExportPanelRules.h"

#include "document/ThemeColor.h"
#include "export/settings/PaperSize.h"

#include <QLocale>

#include <cmath>

namespace ExportPanelRules {

namespace {

constexpr double pointsPerInch = 72.0;
constexpr double millimetersPerInch = 25.4;

QColor grey(double g)
{
    return QColor::fromRgbF(float(g), float(g), float(g));
}

// The last resort of swatchColor, for when the chosen colour text cannot be read.
QColor fallbackSwatch(ColorField field)
{
    switch (field) {
    case ColorField::background:
        return Qt::white;
    case ColorField::codeBackground:
        // 0.96 of 255 is about 245, the same grey as the "#F5F5F5" preset.
        return grey(0.96);
    case ColorField::text:
        break;
    }
    return Qt::black;
}

// Returns a reference into the theme, so the result must not outlive it.
const QString &themeColour(ColorField field, const DocumentTheme &theme)
{
    switch (field) {
    case ColorField::background:
        return theme.backgroundColor;
    case ColorField::codeBackground:
        return theme.codeBackgroundColor;
    case ColorField::text:
        break;
    }
    return theme.bodyTextColor;
}

// A colour as the print page's style sheet reads it: CSS hex forms (whose
// four- and eight-digit forms end with the alpha, unlike QColor's) and names.
std::optional<QColor> cssColour(const QString &text)
{
    if (ThemeColor::isHexColor(text)) {
        // Short forms double each digit: "#8AF" becomes 88AAFF, and "#F008" becomes FF000088.
        // After that there are six digits of colour and, with eight, two of alpha, so "#F008" is
        // red with alpha 136. Six digits are opaque.
        QString digits = text.mid(1);
        if (digits.size() <= 4) {
            QString wide;
            for (const QChar digit : digits)
                wide += QString(2, digit);
            digits = wide;
        }
        const uint64_t value = ThemeColor::scanHexNumber(digits.left(6));
        const int alpha = digits.size() == 8 ? int(ThemeColor::scanHexNumber(digits.mid(6))) : 255;
        return QColor(int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff), alpha);
    }
    const QColor named = QColor::fromString(text);
    return named.isValid() ? std::optional(named) : std::nullopt;
}

} // namespace

const QList<PaperGroup> &paperGroups()
{
    static const QList<PaperGroup> groups = {
        {QStringLiteral("US Standard"),
         {PaperSize::letter, PaperSize::legal, PaperSize::tabloid, PaperSize::executive, PaperSize::statement,
          PaperSize::folio}},
        {QStringLiteral("ISO A Series"), {PaperSize::a3, PaperSize::a4, PaperSize::a5, PaperSize::a6}},
        {QStringLiteral("ISO B Series"), {PaperSize::b4, PaperSize::b5, PaperSize::b6}},
        {QStringLiteral("Custom"), {PaperSize::custom}},
    };
    return groups;
}

// 612 points show as 612 / 72 = 8.5 in, or 612 × 25.4 / 72 = 215.9 mm. The fixed numbers for an
// absent size are the same paper in each unit, so both units agree; change them together.
double displayedLength(std::optional<double> points, LengthUnit unit, bool isWidth)
{
    const double inches = points ? *points / pointsPerInch : (isWidth ? 8.5 : 11.0);
    if (unit == LengthUnit::inches)
        return inches;
    return points ? *points * millimetersPerInch / pointsPerInch : (isWidth ? 215.9 : 279.4);
}

// The limits are the same lengths in both units, so the result lies between 72 and 3456 points. An
// entry of 0.5 in is stored as 72, and 210 mm as about 595.28. The clamp works on the entered unit
// and so has to come before the conversion.
double storedLength(double entered, LengthUnit unit)
{
    if (unit == LengthUnit::inches)
        return std::clamp(entered, 1.0, 48.0) * pointsPerInch;
    return std::clamp(entered, 25.4, 1219.2) * pointsPerInch / millimetersPerInch;
}

QString lengthText(double value, LengthUnit unit)
{
    return QLocale().toString(value, 'f', unit == LengthUnit::inches ? 2 : 1);
}

QString customSizeCaption(double widthPoints, double heightPoints)
{
    // asprintf ignores the user's locale, so the caption has a decimal point even where lengthText
    // writes a comma.
    return QString::asprintf("%.2f \u00d7 %.2f in (%.0f \u00d7 %.0f mm)", widthPoints / pointsPerInch,
                             heightPoints / pointsPerInch, widthPoints * millimetersPerInch / pointsPerInch,
                             heightPoints * millimetersPerInch / pointsPerInch);
}

std::optional<QString> landscapeHint(const std::optional<ContentAnalysis> &analysis, PageOrientation orientation)
{
    if (!analysis || orientation != PageOrientation::portrait)
        return std::nullopt;
    // The order of the issues decides, not their kind: a long code line listed before a wide table
    // gives the code message. The break leaves only the switch, so long headings and deep nesting
    // are passed over and the search goes on.
    for (const ContentIssue &issue : analysis->issues) {
        switch (issue.type) {
        case ContentIssueType::wideTable:
            return QStringLiteral("Wide table detected - may overflow in portrait");
        case ContentIssueType::longCodeLine:
            return QStringLiteral("Long code lines detected - may wrap poorly");
        case ContentIssueType::largeImage:
            return QStringLiteral("Large images may display better in landscape");
        case ContentIssueType::longHeading:
        case ContentIssueType::deepNesting:
            break;
        }
    }
    return std::nullopt;
}

int64_t clampedMargin(int64_t points)
{
    // 200 becomes 144, which is two inches, and -5 becomes 0.
    return std::clamp(points, minMargin, maxMargin);
}

const QList<MarginPreset> &marginPresets()
{
    static const QList<MarginPreset> presets = {
        {QStringLiteral("Minimal"), 36},
        {QStringLiteral("Normal"), 54},
        {QStringLiteral("Wide"), 72},
    };
    return presets;
}

const QList<ColorPreset> &colorPresets(ColorField field)
{
    const auto preset = [](const char *label, const char *value) {
        return ColorPreset{QString::fromLatin1(label), QString::fromLatin1(value)};
    };
    const ColorPreset themeDefault{QStringLiteral("Theme Default"), std::nullopt};
    // Each of the three lists opens with the entry that has no value, so index 0 means the theme's
    // colour for every field. Values within a list are distinct, which lets presetIndex stop at
    // the first match.
    static const QList<ColorPreset> background = {
        themeDefault,           preset("White", "#FFFFFF"),     preset("Light Gray", "#F5F5F5"),
        preset("Cream", "#FFFEF0"), preset("Sepia", "#F4ECD8"), preset("Dark Gray", "#2D2D2D"),
        preset("Black", "#000000"),
    };
    static const QList<ColorPreset> code = {
        themeDefault,           preset("White", "#FFFFFF"),         preset("Light Gray", "#F5F5F5"),
        preset("Medium Gray", "#E8E8E8"), preset("Cream", "#FFFEF0"), preset("Dark Gray", "#2D2D2D"),
        preset("Black", "#000000"),
    };
    static const QList<ColorPreset> text = {
        themeDefault,          preset("Black", "#000000"),      preset("Dark Gray", "#333333"),
        preset("Gray", "#666666"), preset("Brown", "#5B4636"), preset("Light Gray", "#CCCCCC"),
        preset("White", "#FFFFFF"),
    };
    switch (field) {
    case ColorField::background:
        return background;
    case ColorField::codeBackground:
        return code;
    case ColorField::text:
        break;
    }
    return text;
}

QColor swatchColor(ColorField field, const std::optional<QString> &value, const DocumentTheme &theme)
{
    // The page uses an override only when it is a hex colour; otherwise, and
    // with none, the theme's own colour.
    const QString &text = value && ThemeColor::isHexColor(*value) ? *value : themeColour(field, theme);
    // The fallback is reached when the text chosen above is neither a hex form nor a known colour
    // name, for instance an unreadable theme entry.
    return cssColour(text).value_or(fallbackSwatch(field));
}

int presetIndex(ColorField field, const std::optional<QString> &value)
{
    const QList<ColorPreset> &presets = colorPresets(field);
    for (qsizetype i = 0; i < presets.size(); ++i) {
        // An absent override equals the absent value of "Theme Default" and gives 0. Text is
        // compared case by case, so "#ffffff" does not match "#FFFFFF" and gives -1.
        if (presets[i].value == value)
            return int(i);
    }
    return -1;
}

QString fontScaleLabel(double scale)
{
    const double percent = scale * 100.0;
    // The nudge points away from zero to undo a rounding error before the cut. It is far too small
    // to lift a real fraction: 0.799 gives 79.9 and still reads 79%.
    return QString::number(static_cast<long long>(std::trunc(percent + std::copysign(1e-9, percent))))
           + QLatin1Char('%');
}

const QList<std::pair<QString, PageNumberPosition>> &pageNumberPositions()
{
    static const QList<std::pair<QString, PageNumberPosition>> positions = {
        {QStringLiteral("Bottom Center"), PageNumberPosition::bottomCenter},
        {QStringLiteral("Bottom Right"), PageNumberPosition::bottomRight},
        {QStringLiteral("Bottom Left"), PageNumberPosition::bottomLeft},
        {QStringLiteral("Top Center"), PageNumberPosition::topCenter},
        {QStringLiteral("Top Right"), PageNumberPosition::topRight},
        {QStringLiteral("Top Left"), PageNumberPosition::topLeft},
    };
    return positions;
}

const QList<std::pair<QString, PageNumberFormat>> &pageNumberFormats()
{
    static const QList<std::pair<QString, PageNumberFormat>> formats = {
        {QStringLiteral("1, 2, 3"), PageNumberFormat::arabic},
        {QStringLiteral("i, ii, iii"), PageNumberFormat::romanLower},
        {QStringLiteral("I, II, III"), PageNumberFormat::romanUpper},
        {QStringLiteral("a, b, c"), PageNumberFormat::letterLower},
        {QStringLiteral("A, B, C"), PageNumberFormat::letterUpper},
    };
    return formats;
}

void resetToDefaults(const ExportSettings &current, const ExportSettings &starting,
                     const std::function<void(const ExportSettings &)> &write)
{
    // The changes pile up in this one copy, so the third write already carries the new paper size
    // and orientation along with the top margin. It is never read back from the receiver: anything
    // write alters on its own side is not seen by the next step. Fields that no step touches keep
    // their current values.
    ExportSettings settings = current;
    const auto step = [&](auto change) {
        change(settings);
        write(settings);
    };
    step([&](ExportSettings &s) { s.paperSize = starting.paperSize; });
    step([&](ExportSettings &s) { s.orientation = starting.orientation; });
    // 54 points are 0.75 in, the "Normal" preset; keep the four margins and that preset in step.
    step([](ExportSettings &s) { s.marginTop = 54; });
    step([](ExportSettings &s) { s.marginBottom = 54; });
    step([](ExportSettings &s) { s.marginLeft = 54; });
    step([](ExportSettings &s) { s.marginRight = 54; });
    step([](ExportSettings &s) { s.pdfOptions = PDFExportOptions(); });
    step([&](ExportSettings &s) {
        // Starts from a fresh configuration and takes over only the enabled flag, so a position or
        // format set in starting is not used.
        PageNumberConfig numbers;
        numbers.enabled = starting.pageNumbers.enabled;
        s.pageNumbers = numbers;
    });
}

int64_t estimatedPages(qsizetype thumbnailCount, const std::optional<ContentAnalysis> &analysis)
{
    // Real thumbnails win over the analysis, so the number can change once the first preview page
    // arrives.
    if (thumbnailCount > 0)
        return thumbnailCount;
    return analysis ? analysis->estimatedPageCount : 1;
}

QString estimateText(int64_t estimatedPages, bool paginated)
{
    if (!paginated)
        return QStringLiteral("Continuous (1 page)");
    // Only exactly 1 is singular; 0 reads "0 pages".
    return QString::number(estimatedPages) + (estimatedPages == 1 ? QStringLiteral(" page") : QStringLiteral(" pages"));
}

std::optional<QString> pageRangeFor(const QString &text)
{
    // Other text passes through as typed, without trimming or parsing, so a single space counts as
    // a range.
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString moreIssuesText(qsizetype issueCount)
{
    // Stops here so that three issues do not read "+ 0 more" and fewer do not give a negative
    // count.
    if (issueCount <= shownIssues)
        return {};
    return QStringLiteral("+ ") + QString::number(issueCount - shownIssues) + QStringLiteral(" more");
}

} // namespace ExportPanelRules
