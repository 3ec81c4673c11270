#pragma once

#include "document/DocumentTheme.h"
#include "export/ContentAnalysis.h"
#include "export/settings/ExportSettings.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// What the export settings panel shows and writes, as plain functions of
// plain values; the panel's widgets only call these.
namespace ExportPanelRules {

// ---- page setup -------------------------------------------------------------

struct PaperGroup
{
    QString title;
    QList<PaperSize> sizes;
};
// "US Standard", "ISO A Series", "ISO B Series", "Custom", in menu order.
const QList<PaperGroup> &paperGroups();

enum class LengthUnit { inches, millimeters };

// The value a custom-size field shows for a stored size in points (absent:
// Letter's 8.5 × 11 in).
double displayedLength(std::optional<double> points, LengthUnit unit, bool isWidth);
// The points stored for a value entered in a custom-size field: clamped to
// 1...48 in or 25.4...1219.2 mm first.
double storedLength(double entered, LengthUnit unit);
// The field's text in the user's locale: 2 decimals in inches, 1 in millimetres.
QString lengthText(double value, LengthUnit unit);
// "8.50 × 11.00 in (216 × 279 mm)".
QString customSizeCaption(double widthPoints, double heightPoints);

// The landscape hint's message from the first wide table, long code line or
// large image among the issues; none when there is none or the page is
// already landscape.
std::optional<QString> landscapeHint(const std::optional<ContentAnalysis> &analysis, PageOrientation orientation);

// ---- margins ------------------------------------------------------------------

constexpr int64_t minMargin = 0;
constexpr int64_t maxMargin = 144;
int64_t clampedMargin(int64_t points);

struct MarginPreset
{
    QString label;
    int64_t points;
};
// "Minimal" 36, "Normal" 54, "Wide" 72.
const QList<MarginPreset> &marginPresets();

// ---- appearance -----------------------------------------------------------------

enum class ColorField { background, codeBackground, text };

struct ColorPreset
{
    QString label;
    std::optional<QString> value; // none: "Theme Default"
};
const QList<ColorPreset> &colorPresets(ColorField field);
// The swatch for a stored override: the colour the pages get, that is the
// override when it is a hex colour, else the theme's own colour.
QColor swatchColor(ColorField field, const std::optional<QString> &value, const DocumentTheme &theme);
// The preset whose value is exactly the stored one, or -1.
int presetIndex(ColorField field, const std::optional<QString> &value);

constexpr double minFontScale = 0.7;
constexpr double maxFontScale = 1.5;
constexpr double fontScaleStep = 0.05;
// "85%": the scale as whole percent, cut off (a scale a hair under 0.8 reads
// 79%); the tiny error of binary fractions (1.15 × 100 = 114.999…) does not
// cost a percent.
QString fontScaleLabel(double scale);

// ---- options --------------------------------------------------------------------

const QList<std::pair<QString, PageNumberPosition>> &pageNumberPositions();
const QList<std::pair<QString, PageNumberFormat>> &pageNumberFormats();
constexpr int64_t minStartNumber = 1;
constexpr int64_t maxStartNumber = 999;

// The reset's eight writes, each a new settings value handed to `write` in
// order: paper size, orientation, the four margins, the PDF options and the
// page numbers. Paper size, orientation and whether pages are numbered come
// from `starting` (the Export page's defaults), the rest from the defaults.
void resetToDefaults(const ExportSettings &current, const ExportSettings &starting,
                     const std::function<void(const ExportSettings &)> &write);

// ---- page range and hints ----------------------------------------------------

// The pages the estimate names: the preview's page count when it has pages,
// else the analysis's estimate, else 1.
int64_t estimatedPages(qsizetype thumbnailCount, const std::optional<ContentAnalysis> &analysis);
// "3 pages", "1 page", or "Continuous (1 page)" without pagination.
QString estimateText(int64_t estimatedPages, bool paginated);
// The page range as stored for the field's text: absent when empty.
std::optional<QString> pageRangeFor(const QString &text);
constexpr int shownIssues = 3;
// "+ 2 more" for five issues; empty for three or fewer.
QString moreIssuesText(qsizetype issueCount);

} // namespace ExportPanelRules
