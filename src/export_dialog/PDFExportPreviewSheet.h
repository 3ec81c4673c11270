#pragma once

#include "export/settings/ExportSettings.h"
#include "export_dialog/ExportResultOverlay.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class ExportSaveFlow;
class ExportSheetFooter;
class PDFPreviewViewModel;
class QAbstractButton;
class QButtonGroup;
class QFrame;
class QVBoxLayout;
class UserDefaults;

// The export dialog, window-modal on a document window: a header with the
// title, the format picker and the close button; the pages of the PDF
// preview (PDF only) beside the settings panel; the footer (progress, Cancel,
// Apply, Export); over all of it the result card and the page zoom.
//
// 900 × 640 for PDF, 480 × 640 for DOCX and HTML. It holds no export logic:
// it binds the model and the save flow. Appearing starts the PDF preview;
// closing the dialog, however it happens, cancels it.
class PDFExportPreviewSheet : public QDialog
{
    Q_OBJECT

public:
    static constexpr int pdfSheetWidth = 900;
    static constexpr int docxSheetWidth = 480;
    static constexpr int sheetHeight = 640;
    static constexpr int thumbnailPaneWidth = 240;

    struct Callbacks
    {
        // The close button, Escape, Cancel and the failure card's Cancel,
        // each just before the dialog closes itself.
        std::function<void()> onCancel;
        // Apply: the settings become the document's.
        std::function<void(const ExportSettings &)> onApply;
        // "Show in File Manager" on the success card, just before the dialog
        // closes (the file manager, or the window's word that none started).
        std::function<void(const QString &path)> onReveal;
    };

    PDFExportPreviewSheet(std::shared_ptr<PDFPreviewViewModel> model, Callbacks callbacks, UserDefaults &defaults,
                          QWidget *parent = nullptr);
    ~PDFExportPreviewSheet() override;

    PDFPreviewViewModel *model() const { return m_model.get(); }
    ExportSaveFlow *saveFlow() const { return m_flow; }
    ExportSheetFooter *footer() const { return m_footer; }
    ExportResultOverlay *resultOverlay() const { return m_result; }
    QAbstractButton *formatButton(int format) const;

    // The width for the model's format.
    int sheetWidth() const;

    // ---- places other parts fill ---------------------------------------------
    // The pages pane, 240 wide on the left, shown for PDF only.
    void setPreviewPane(QWidget *pane);
    QWidget *previewPane() const { return m_previewPane; }
    // The settings column, taking the rest of the body.
    void setSettingsPanel(QWidget *panel);
    QWidget *settingsPanel() const { return m_settingsPanel; }
    // Drawn over everything, the result card included (the page zoom). The
    // widget follows the dialog's size; it handles Escape itself while shown.
    void setPageOverlay(QWidget *overlay);
    QWidget *pageOverlay() const { return m_pageOverlay; }

    // The close button, Escape and Cancel: onCancel, then close.
    void cancelAction();

public Q_SLOTS:
    void reject() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeader();
    void refreshFormat();
    void refreshResult();
    void placeOverlays();

    std::shared_ptr<PDFPreviewViewModel> m_model;
    Callbacks m_callbacks;
    ExportSaveFlow *m_flow;
    QButtonGroup *m_formats = nullptr;
    QWidget *m_previewPlace = nullptr;
    QFrame *m_previewDivider = nullptr;
    QVBoxLayout *m_previewLayout = nullptr;
    QVBoxLayout *m_settingsLayout = nullptr;
    QPointer<QWidget> m_previewPane;
    QPointer<QWidget> m_settingsPanel;
    QPointer<QWidget> m_pageOverlay;
    ExportSheetFooter *m_footer = nullptr;
    QPointer<ExportResultOverlay> m_result;
    bool m_started = false;
    bool m_closing = false;
};
