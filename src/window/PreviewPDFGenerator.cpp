#include "window/PreviewPDFGenerator.h"

#include "export/PDFExporter.h"
#include "platform/Debouncer.h"
#include "platform/Log.h"
#include "preview/DocumentExports.h"
#include "preview/DocumentViewModel.h"
#include "window/WindowState.h"

#include <QTimer>

PreviewPDFGenerator::PreviewPDFGenerator(WindowState &state, DocumentViewModel &model, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_model(model)
    , m_debouncer(new Debouncer(regenerationDelayMs, this))
{
}

PreviewPDFGenerator::~PreviewPDFGenerator()
{
    // The window is closing: the exporter stops at its next check and its
    // answer (addressed to this object) goes nowhere.
    m_cancel.cancel();
}

void PreviewPDFGenerator::setPDFExporter(std::unique_ptr<PDFExporting> exporter)
{
    m_exporter = std::move(exporter);
}

PDFExporting &PreviewPDFGenerator::exporter()
{
    if (!m_exporter)
        m_exporter = std::make_unique<PDFExporter>();
    return *m_exporter;
}

void PreviewPDFGenerator::schedulePDFPreviewRegeneration()
{
    m_debouncer->schedule([this] { generatePreviewPDF(); });
}

void PreviewPDFGenerator::generatePreviewPDF()
{
    if (m_model.documentType() == DocumentType::html)
        return;
    if (m_state.isGeneratingPreviewPDF()) {
        m_pendingRequest = true;
        return;
    }
    m_state.setIsGeneratingPreviewPDF(true);
    // Trying again: the last failure is no longer the news.
    setFailure({});
    // The document is read on the next turn of the event loop, so that the
    // changes made together with this one (a margin preset writes four
    // fields) go into the same PDF.
    QTimer::singleShot(0, this, &PreviewPDFGenerator::startGeneration);
}

void PreviewPDFGenerator::startGeneration()
{
    // Requests made since the one that started this are answered by it.
    m_pendingRequest = false;
    // What the document is now: a later change is the next request's.
    const ExportSettings settings = DocumentExports::pdfSettings(m_model);
    m_model.exports().renderPrintPage(settings, this, [this, settings](const std::optional<QString> &page,
                                                                       const QString &error) {
        if (!page) {
            finish(ExportError::exportFailed(error));
            return;
        }
        exporter().exportToPDF(*page, settings,
                               ExportReply(this, [this](const ExportResult &result) { finish(result); }, m_cancel));
    });
}

void PreviewPDFGenerator::finish(const ExportResult &result)
{
    // A failure keeps the PDF shown and is told in the pane, except a
    // cancelled generation, which only a closing window cancels.
    const bool succeeded = result.hasBytes();
    if (succeeded) {
        m_state.setPreviewPDFData(result.bytes());
    } else {
        qCWarning(lcDocument) << "preview PDF not made:" << result.error().errorDescription();
        if (result.error().kind() != ExportError::Kind::cancelled)
            setFailure(result.error().errorDescription());
    }
    m_state.setIsGeneratingPreviewPDF(false);
    Q_EMIT generationFinished(succeeded);
    if (m_pendingRequest) {
        m_pendingRequest = false;
        // Only while the PDF preview is still wanted.
        if (m_state.showPDFPreview())
            generatePreviewPDF();
    }
}

void PreviewPDFGenerator::setFailure(const QString &failure)
{
    if (m_failure == failure)
        return;
    m_failure = failure;
    Q_EMIT failureChanged();
}
