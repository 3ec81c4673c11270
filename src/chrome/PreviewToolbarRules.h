#pragma once

#include "document/DocumentType.h"
#include "export/settings/ExportFontFamily.h"
#include "export/settings/PaperSize.h"
#include "window/WindowSettings.h"

#include <QList>
#include <QString>

#include <optional>

// What the preview pane bar shows and computes, decided without widgets.
namespace PreviewToolbarRules {

// ---- zoom ---------------------------------------------------------------
constexpr double minimumZoom = WindowSettings::minimumPreviewZoom;
constexpr double maximumZoom = WindowSettings::maximumPreviewZoom;
constexpr double zoomStep = 0.25;
// Steps are added to the value as it is (not snapped to the grid), then
// clamped; a stored value outside the range moves a step toward it.
double zoomedOut(double zoom);
double zoomedIn(double zoom);
bool canZoomOut(double zoom);
bool canZoomIn(double zoom);
// "100%": the zoom as a whole percentage, halves away from zero.
QString zoomPercent(double zoom);

// ---- page setup ---------------------------------------------------------
struct PaperSizeGroup
{
    QString title;
    QList<PaperSize> sizes;
};
// US Standard, ISO A Series, ISO B Series, Custom: all fourteen sizes.
const QList<PaperSizeGroup> &paperSizeGroups();

struct MarginPreset
{
    QString title;
    int points;
};
// Very narrow, narrow, normal, wide.
const QList<MarginPreset> &marginPresets();
// The top margin in inches: whole inches as a number, 20/36/54 pt as ¼ ½ ¾,
// anything else with one decimal; always followed by an inch mark.
QString marginLabel(qint64 marginTop);

constexpr double minimumFontScale = 0.7;
constexpr double maximumFontScale = 1.5;
// Five points on the whole-percent grid, clamped: 0.853 → 0.80 / 0.90.
double fontScaleDecreased(double scale);
double fontScaleIncreased(double scale);
// "85%"
QString fontScalePercent(double scale);

// "Font" without an override, else the family's name.
QString previewFontLabel(const std::optional<ExportFontFamily> &family);

// ---- document type ------------------------------------------------------
QString documentTypeSymbol(DocumentType type);
QString documentTypeMenuHelp();
// "Switch to HTML" (menu item) and "Switch to HTML format" (button).
QString suggestionItemText(DocumentType suggested);
QString suggestionButtonHelp(DocumentType suggested);

// ---- presence -----------------------------------------------------------
enum class Child {
    reload,
    documentType,
    pageSetup, // paper, orientation, margins, font scale, preview font
    flexibleSpace,
    zoom,
    exportMenu,
    maximize,
    gridLayout,
    openInBrowser,
    pdfPreviewToggle,
};

struct Presence
{
    bool hasReload = false;
    bool hasToggleMaximize = false;
    bool showPDFPreview = false;
    DocumentType documentType = DocumentType::markdown;
};

QList<Child> children(const Presence &presence);

QString pdfPreviewToggleHelp();

} // namespace PreviewToolbarRules
