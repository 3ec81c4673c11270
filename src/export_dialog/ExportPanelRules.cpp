#include "export_dialog/ExportPanelRules.h"

#include "export/PaperSize.h"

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

QColor rgb(double r, double g, double b)
{
    return QColor::fromRgbF(float(r), float(g), float(b));
}

struct SwatchRow
{
    const char *value;
    std::optional<QColor> background;
    std::optional<QColor> codeBackground;
    std::optional<QColor> text;
};

const QList<SwatchRow> &swatchRows()
{
    static const QList<SwatchRow> rows = {
        {"#FFFFFF", Qt::white, Qt::white, Qt::white},
        {"#F5F5F5", grey(0.96), grey(0.96), std::nullopt},
        {"#E8E8E8", std::nullopt, grey(0.91), std::nullopt},
        {"#FFFEF0", rgb(1, 0.996, 0.94), rgb(1, 0.996, 0.94), std::nullopt},
        {"#F4ECD8", rgb(0.957, 0.925, 0.847), std::nullopt, std::nullopt},
        {"#2D2D2D", grey(0.176), grey(0.176), std::nullopt},
        {"#000000", Qt::black, Qt::black, Qt::black},
        {"#333333", std::nullopt, std::nullopt, grey(0.2)},
        {"#666666", std::nullopt, std::nullopt, grey(0.4)},
        {"#5B4636", std::nullopt, std::nullopt, rgb(0.357, 0.275, 0.212)},
        {"#CCCCCC", std::nullopt, std::nullopt, grey(0.8)},
    };
    return rows;
}

QColor fallbackSwatch(ColorField field)
{
    switch (field) {
    case ColorField::background:
        return Qt::white;
    case ColorField::codeBackground:
        return grey(0.96);
    case ColorField::text:
        break;
    }
    return Qt::black;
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

double displayedLength(std::optional<double> points, LengthUnit unit, bool isWidth)
{
    const double inches = points ? *points / pointsPerInch : (isWidth ? 8.5 : 11.0);
    if (unit == LengthUnit::inches)
        return inches;
    return points ? *points * millimetersPerInch / pointsPerInch : (isWidth ? 215.9 : 279.4);
}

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
    return QString::asprintf("%.2f \u00d7 %.2f in (%.0f \u00d7 %.0f mm)", widthPoints / pointsPerInch,
                             heightPoints / pointsPerInch, widthPoints * millimetersPerInch / pointsPerInch,
                             heightPoints * millimetersPerInch / pointsPerInch);
}

std::optional<QString> landscapeHint(const std::optional<ContentAnalysis> &analysis, PageOrientation orientation)
{
    if (!analysis || orientation != PageOrientation::portrait)
        return std::nullopt;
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

QColor swatchColor(ColorField field, const std::optional<QString> &value)
{
    if (!value)
        return fallbackSwatch(field);
    for (const SwatchRow &row : swatchRows()) {
        if (*value != QLatin1String(row.value))
            continue;
        const std::optional<QColor> &colour = field == ColorField::background       ? row.background
                                              : field == ColorField::codeBackground ? row.codeBackground
                                                                                    : row.text;
        return colour.value_or(fallbackSwatch(field));
    }
    return fallbackSwatch(field);
}

int presetIndex(ColorField field, const std::optional<QString> &value)
{
    const QList<ColorPreset> &presets = colorPresets(field);
    for (qsizetype i = 0; i < presets.size(); ++i) {
        if (presets[i].value == value)
            return int(i);
    }
    return -1;
}

QString fontScaleLabel(double scale)
{
    const double percent = scale * 100.0;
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

void resetToDefaults(const ExportSettings &current, const std::function<void(const ExportSettings &)> &write)
{
    ExportSettings settings = current;
    const auto step = [&](auto change) {
        change(settings);
        write(settings);
    };
    step([](ExportSettings &s) { s.paperSize = PaperSize::letter; });
    step([](ExportSettings &s) { s.orientation = PageOrientation::portrait; });
    step([](ExportSettings &s) { s.marginTop = 54; });
    step([](ExportSettings &s) { s.marginBottom = 54; });
    step([](ExportSettings &s) { s.marginLeft = 54; });
    step([](ExportSettings &s) { s.marginRight = 54; });
    step([](ExportSettings &s) { s.pdfOptions = PDFExportOptions(); });
    step([](ExportSettings &s) {
        PageNumberConfig numbers;
        numbers.enabled = false;
        s.pageNumbers = numbers;
    });
}

int64_t estimatedPages(qsizetype thumbnailCount, const std::optional<ContentAnalysis> &analysis)
{
    if (thumbnailCount > 0)
        return thumbnailCount;
    return analysis ? analysis->estimatedPageCount : 1;
}

QString estimateText(int64_t estimatedPages, bool paginated)
{
    if (!paginated)
        return QStringLiteral("Continuous (1 page)");
    return QString::number(estimatedPages) + (estimatedPages == 1 ? QStringLiteral(" page") : QStringLiteral(" pages"));
}

std::optional<QString> pageRangeFor(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString moreIssuesText(qsizetype issueCount)
{
    if (issueCount <= shownIssues)
        return {};
    return QStringLiteral("+ ") + QString::number(issueCount - shownIssues) + QStringLiteral(" more");
}

} // namespace ExportPanelRules
