#pragma once

#include "chrome/PreviewToolbarRules.h"
#include "document/DocumentType.h"
#include "export/settings/ExportSettings.h"
#include "style/PaneBarFitter.h"

#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>

class ChipMenuButton;
class PaneToolbarButton;
class QHBoxLayout;
class QLabel;
class QToolButton;
class PDFPreviewToggle;

// The one-row bar over the preview pane: reload, the document type, the PDF
// page setup while the PDF preview shows, then zoom, export, maximise, the
// page grid and the PDF-preview toggle (or "Open in Browser" for an HTML
// document) at the trailing edge. It keeps no document state: the window
// hands in its values with setInputs() and every control acts through the
// window's bindings and actions.
class PreviewToolbar : public QWidget
{
    Q_OBJECT

public:
    struct Inputs
    {
        DocumentType documentType = DocumentType::markdown;
        bool documentTypeOverridden = false;
        std::optional<DocumentType> suggestedDocumentType;
        ExportSettings exportSettings;
        bool showPDFPreview = false;
        double previewZoomLevel = 1.0;
        bool isGeneratingPreviewPDF = false;
        bool isMaximized = false;
        bool useGridLayout = false;

        bool operator==(const Inputs &) const = default;
    };

    struct Actions
    {
        // Bindings.
        std::function<void(bool)> setShowPDFPreview;
        std::function<void(double)> setPreviewZoomLevel;
        std::function<void()> clearPreviewPDFData;
        // One assignment of the whole value per field changed.
        std::function<void(const ExportSettings &)> setExportSettings;
        std::function<void(bool)> setUseGridLayout;
        // The document view model.
        std::function<void(DocumentType)> overrideDocumentType;
        std::function<void()> clearDocumentTypeOverride;
        std::function<void()> detectDocumentType;
        std::function<void()> writePDF;
        std::function<void()> writeDOCX;
        std::function<void()> writeHTML;
        std::function<void()> requestPDFPreview;
        std::function<void()> openInBrowser;
        // The window's; each one missing removes its button.
        std::function<void()> onReloadPreview;
        std::function<void()> onToggleMaximize;
    };

    static constexpr int barHeight = 30;

    explicit PreviewToolbar(Actions actions, QWidget *parent = nullptr);
    ~PreviewToolbar() override;

    void setInputs(const Inputs &inputs);
    const Inputs &inputs() const { return m_inputs; }
    void setActions(Actions actions);

    const QList<PreviewToolbarRules::Child> &shownChildren() const { return m_shown; }

    // ---- what the controls do (each reads the inputs at the moment) -------
    void selectDocumentType(DocumentType type);
    void autoDetectDocumentType();
    void applySuggestedDocumentType();
    void zoomOut();
    void zoomIn();
    void resetZoom();
    void toggleGridLayout();
    void setPaperSize(PaperSize paper);
    void toggleOrientation();
    void applyMarginPreset(int points);
    void decreaseFontScale();
    void increaseFontScale();
    void setPreviewFont(const std::optional<ExportFontFamily> &family);

    // ---- the controls (null while absent) ---------------------------------
    PaneToolbarButton *reloadButton() const { return m_reload; }
    ChipMenuButton *documentTypeMenu() const { return m_typeMenu; }
    QToolButton *suggestionButton() const { return m_suggestion; }
    ChipMenuButton *paperSizeMenu() const { return m_paperMenu; }
    PaneToolbarButton *orientationButton() const { return m_orientation; }
    ChipMenuButton *marginsMenu() const { return m_marginsMenu; }
    QLabel *fontScaleValue() const { return m_fontScaleValue; }
    QToolButton *fontScaleMinus() const { return m_fontScaleMinus; }
    QToolButton *fontScalePlus() const { return m_fontScalePlus; }
    ChipMenuButton *previewFontMenu() const { return m_fontMenu; }
    QToolButton *zoomOutButton() const { return m_zoomOut; }
    QToolButton *zoomPercentButton() const { return m_zoomPercent; }
    QToolButton *zoomInButton() const { return m_zoomIn; }
    ChipMenuButton *exportMenu() const { return m_exportMenu; }
    PaneToolbarButton *maximizeButton() const { return m_maximize; }
    PaneToolbarButton *gridLayoutButton() const { return m_grid; }
    QToolButton *openInBrowserButton() const { return m_openInBrowser; }
    PDFPreviewToggle *pdfPreviewToggle() const { return m_pdfToggle; }

    // The bar fits any pane: it drops words and controls rather than ask
    // the pane for more room.
    QSize minimumSizeHint() const override { return {0, barHeight}; }

private:
    PreviewToolbarRules::Presence presence() const;
    void rebuild();
    void refresh();
    void writeSettings(const std::function<void(ExportSettings &)> &change);
    void fillTypeMenu();
    void fillPaperMenu();
    void fillFontMenu();
    void fillExportMenu();
    void refreshFontMenuLabel();
    void fitControls();
    int openInBrowserWidth(Qt::ToolButtonStyle style) const;

    Actions m_actions;
    Inputs m_inputs;
    QList<PreviewToolbarRules::Child> m_shown;
    QHBoxLayout *m_row;

    PaneToolbarButton *m_reload = nullptr;
    ChipMenuButton *m_typeMenu = nullptr;
    QToolButton *m_suggestion = nullptr;
    ChipMenuButton *m_paperMenu = nullptr;
    PaneToolbarButton *m_orientation = nullptr;
    ChipMenuButton *m_marginsMenu = nullptr;
    QLabel *m_fontScaleValue = nullptr;
    QWidget *m_fontScaleGroup = nullptr;
    QWidget *m_zoomGroup = nullptr;
    QToolButton *m_fontScaleMinus = nullptr;
    QToolButton *m_fontScalePlus = nullptr;
    ChipMenuButton *m_fontMenu = nullptr;
    QToolButton *m_zoomOut = nullptr;
    QToolButton *m_zoomPercent = nullptr;
    QToolButton *m_zoomIn = nullptr;
    ChipMenuButton *m_exportMenu = nullptr;
    PaneToolbarButton *m_maximize = nullptr;
    PaneToolbarButton *m_grid = nullptr;
    QToolButton *m_openInBrowser = nullptr;
    PDFPreviewToggle *m_pdfToggle = nullptr;
    PaneBarFitter m_fitter{*this, [this] { fitControls(); }};
};

// "PDF Preview" with its document symbol, or a small spinner while the
// window makes the PDF; tinted while the PDF preview is on.
class PDFPreviewToggle : public QToolButton
{
    Q_OBJECT

public:
    explicit PDFPreviewToggle(QWidget *parent = nullptr);

    void setState(bool isOn, bool isGenerating);
    bool isOn() const { return m_isOn; }
    bool isGenerating() const { return m_isGenerating; }
    // The symbol shown beside the text; empty while the spinner turns.
    QString symbol() const;

    // Only the symbol, in a narrow bar; the tooltip names the toggle.
    void setIconOnly(bool iconOnly);
    bool isIconOnly() const { return m_iconOnly; }
    int fullWidth() const;
    static constexpr int iconOnlyWidth = 8 + 12 + 8;

    QSize sizeHint() const override;
    // The bar decides the toggle's form; a layout never squeezes it.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_isOn = false;
    bool m_isGenerating = false;
    bool m_iconOnly = false;
    class QVariantAnimation *m_spin;
};
