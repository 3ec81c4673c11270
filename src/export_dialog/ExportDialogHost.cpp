/*
 * Shows the export dialog while the view model's flag is up. Raising the flag opens a small
 * waiting dialog and starts the preparation of the preview; once the model arrives, the sheet
 * takes the waiting dialog's place. A dialog that ends by itself only lowers the flag, and the
 * flag's change signal then leads to close(), which does the cleanup.
 */
#include "export_dialog/ExportDialogHost.h"

#include "export_dialog/ExportPreviewPreparation.h"
#include "export_dialog/ExportSaveFlow.h"
#include "export_dialog/PDFExportPreviewSheet.h"
#include "platform/UserDefaults.h"
#include "preview/DocumentViewModel.h"
#include "preview/FolderAccess.h"
#include "window/MainWindowView.h"
#include "window/WindowNotices.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

// The host is a child of the window and is deleted with it; the caller does not own the result.
ExportDialogHost *ExportDialogHost::install(MainWindowView &window)
{
    return new ExportDialogHost(window, UserDefaults::standard());
}

ExportDialogHost::ExportDialogHost(MainWindowView &window, UserDefaults &defaults)
    : QObject(&window)
    , m_window(window)
    , m_defaults(defaults)
{
    connect(window.viewModel(), &DocumentViewModel::showPDFPreviewSheetChanged, this, &ExportDialogHost::flagChanged);
}

ExportDialogHost::~ExportDialogHost()
{
    // The dialogs are children of m_window.window(), not of the host, so the host deletes them
    // itself. This happens while m_model still exists, since members go after this body.
    ++m_opening;
    delete m_sheet.data();
    delete m_placeholder.data();
}

void ExportDialogHost::flagChanged()
{
    if (m_window.viewModel()->showPDFPreviewSheet())
        open();
    else
        close();
}

void ExportDialogHost::lowerFlag()
{
    m_window.viewModel()->setShowPDFPreviewSheet(false);
}

void ExportDialogHost::open()
{
    // Numbers this opening so that a late result can be recognised. After open (1), close (2) and
    // open (3), the first preparation still carries 1 and is dropped.
    const quint64 opening = ++m_opening;
    auto *placeholder = new QDialog(m_window.window());
    placeholder->setObjectName(QStringLiteral("exportPreparing"));
    placeholder->setWindowTitle(QStringLiteral("Export Document"));
    placeholder->setWindowModality(Qt::WindowModal);
    placeholder->setFixedSize(placeholderWidth, placeholderHeight);
    auto *layout = new QVBoxLayout(placeholder);
    layout->addStretch(1);
    auto *bar = new QProgressBar(placeholder);
    // An empty range makes the bar show activity without a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedWidth(160);
    layout->addWidget(bar, 0, Qt::AlignHCenter);
    layout->addWidget(new QLabel(QStringLiteral("Preparing preview..."), placeholder), 0, Qt::AlignHCenter);
    layout->addStretch(1);
    connect(placeholder, &QDialog::rejected, this, [this, placeholder] {
        // showSheet() and close() clear m_placeholder before hiding the dialog, so only a
        // dismissal by the user lowers the flag.
        if (m_placeholder == placeholder)
            lowerFlag();
    });
    m_placeholder = placeholder;
    placeholder->open();

    // Started after m_placeholder is set, so that even an immediate result would find the waiting
    // dialog to replace.
    ExportPreviewPreparation::preparePDFExportPreview(
        ExportPreviewPreparation::snapshot(*m_window.viewModel()), m_defaults, this,
        [this, opening](std::shared_ptr<PDFPreviewViewModel> model) {
            if (opening != m_opening || !m_window.viewModel()->showPDFPreviewSheet())
                return;
            showSheet(std::move(model));
        });
}

void ExportDialogHost::showSheet(std::shared_ptr<PDFPreviewViewModel> model)
{
    m_model = std::move(model);
    if (m_placeholder) {
        QDialog *placeholder = m_placeholder;
        m_placeholder = nullptr;
        placeholder->hide();
        placeholder->deleteLater();
    }
    DocumentViewModel *document = m_window.viewModel();
    PDFExportPreviewSheet::Callbacks callbacks;
    callbacks.onCancel = [this] { lowerFlag(); };
    callbacks.onApply = [document](const ExportSettings &settings) { document->setExportSettings(settings); };
    callbacks.onReveal = [document = QPointer<DocumentViewModel>(document)](const QString &path) {
        if (document)
            document->showInFileManager(path);
    };
    auto *sheet = new PDFExportPreviewSheet(m_model, std::move(callbacks), m_defaults, m_window.window());
    // The save panel is a sheet on the dialog, starting in the document's folder.
    const QString folder = FolderAccess::documentFolder(document->documentFileURL());
    sheet->saveFlow()->setSavePathChooser(
        [sheet = QPointer<PDFExportPreviewSheet>(sheet), folder](const ExportSaveFlow::SaveRequest &request,
                                                                 DocumentExports::SaveAnswer answer) {
            // The request is answered even when the dialog is gone, with an empty answer, so the
            // caller is not left waiting.
            if (!sheet) {
                answer({});
                return;
            }
            WindowNotices::showSavePanel(sheet, request, folder, std::move(answer));
        });
    // "Done" and "Show in File Manager" close the dialog without onCancel.
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (m_sheet == sheet)
            lowerFlag();
    });
    m_sheet = sheet;
    sheet->open();
    Q_EMIT sheetShown(sheet);
}

void ExportDialogHost::close()
{
    // Makes a preparation still under way stale, so its result shows no sheet.
    ++m_opening;
    if (m_placeholder) {
        QDialog *placeholder = m_placeholder;
        m_placeholder = nullptr;
        placeholder->hide();
        placeholder->deleteLater();
    }
    if (m_sheet) {
        PDFExportPreviewSheet *sheet = m_sheet;
        // Cleared before done(), which emits finished: the handler in showSheet() then sees
        // another pointer and does not lower the flag a second time.
        m_sheet = nullptr;
        sheet->done(QDialog::Rejected);
        // Deletion waits for the event loop because close() can run inside this sheet's own
        // finished signal.
        sheet->deleteLater();
    }
    m_model.reset();
}
