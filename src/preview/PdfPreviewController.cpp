#include "preview/PdfPreviewController.h"

#include "preview/OpenedPdf.h"
#include "preview/PdfGridLoader.h"
#include "preview/PreviewPaneCoordinator.h"

#include <QPdfView>

PdfPreviewController::PdfPreviewController(PreviewPaneCoordinator *coordinator, QWidget *webView,
                                           std::function<QPdfView *()> makePdfView, QObject *parent)
    : QObject(parent)
    , m_coordinator(coordinator)
    , m_webView(webView)
    , m_makePdfView(std::move(makePdfView))
    , m_gridLoader(new PdfGridLoader(this))
{
    connect(m_gridLoader, &PdfGridLoader::gridReady, this, [this](const QString &html) {
        if (!m_isPDFMode || !m_pdfGridLayout || !m_coordinator)
            return;
        m_coordinator->loadStandalonePage(html);
        Q_EMIT gridShown();
    });
    connect(m_gridLoader, &PdfGridLoader::gridFailed, this, [this] { m_isLoadingContent = false; });
    if (m_coordinator) {
        connect(m_coordinator, &PreviewPaneCoordinator::pageLoadFinished, this, [this] {
            if (m_isPDFMode && m_pdfGridLayout)
                m_isLoadingContent = false;
        });
    }
}

PdfPreviewController::~PdfPreviewController()
{
    dropShownDocument();
}

bool PdfPreviewController::update(bool showPDFPreview, const QByteArray &pdfData, bool gridLayout)
{
    if (!showPDFPreview || pdfData.isEmpty()) {
        if (m_isPDFMode)
            leavePDFMode();
        return false;
    }
    if (m_isPDFMode && gridLayout == m_pdfGridLayout && pdfData == m_lastPDFData)
        return true;
    m_pdfGridLayout = gridLayout;
    loadPDF(pdfData);
    return true;
}

void PdfPreviewController::loadPDF(const QByteArray &bytes)
{
    if (!m_coordinator || !m_webView)
        return;
    m_isPDFMode = true;
    m_lastPDFData = bytes;
    m_isLoadingContent = true;
    if (m_pdfGridLayout) {
        // The web view keeps what it shows until the grid is ready.
        m_gridLoader->start(bytes);
        showWebView(true);
    } else {
        m_gridLoader->cancel();
        showDirect(bytes);
    }
}

void PdfPreviewController::showDirect(const QByteArray &bytes)
{
    // A new document for new bytes, handed to the view only once it is open;
    // the view lets go of the old one before it goes.
    dropShownDocument();
    m_shown = std::make_unique<OpenedPdf>(bytes);
    if (QPdfView *view = pdfView())
        view->setDocument(&m_shown->document);
    // Bytes the PDF view cannot show end like a failed load: nothing shown,
    // no longer loading.
    m_isLoadingContent = false;
    showWebView(false);
}

void PdfPreviewController::leavePDFMode()
{
    m_isPDFMode = false;
    m_isLoadingContent = false;
    m_lastPDFData.clear();
    // A grid finishing after the window left PDF mode must not replace the page.
    m_gridLoader->cancel();
    dropShownDocument();
    showWebView(true);
}

int PdfPreviewController::shownPageCount() const
{
    return m_shown && m_shown->isReady() ? m_shown->document.pageCount() : 0;
}

void PdfPreviewController::dropShownDocument()
{
    if (m_pdfView)
        m_pdfView->setDocument(nullptr);
    m_shown.reset();
}

QPdfView *PdfPreviewController::pdfView()
{
    if (!m_pdfView && m_makePdfView) {
        m_pdfView = m_makePdfView();
        m_makePdfView = nullptr;
        if (m_pdfView) {
            m_pdfView->setPageMode(QPdfView::PageMode::MultiPage);
            // Its vertical scroll bar stays, so that the width the pages
            // fit to never changes with their height (SteadyScrollBarRule).
            m_pdfView->setZoomMode(QPdfView::ZoomMode::FitToWidth);
            m_pdfView->hide();
        }
    }
    return m_pdfView;
}

void PdfPreviewController::showWebView(bool web)
{
    if (m_pdfView)
        m_pdfView->setVisible(!web);
    if (m_webView)
        m_webView->setVisible(web);
}
