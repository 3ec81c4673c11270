#include "preview/PdfPreviewController.h"

#include "preview/PdfGridLoader.h"
#include "preview/PreviewPaneCoordinator.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfView>

PdfPreviewController::PdfPreviewController(PreviewPaneCoordinator *coordinator, QWidget *webView, QPdfView *pdfView,
                                           QObject *parent)
    : QObject(parent)
    , m_coordinator(coordinator)
    , m_webView(webView)
    , m_pdfView(pdfView)
    , m_document(new QPdfDocument(this))
    , m_gridLoader(new PdfGridLoader(this))
{
    if (m_pdfView) {
        m_pdfView->setDocument(m_document);
        m_pdfView->setPageMode(QPdfView::PageMode::MultiPage);
        m_pdfView->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        m_pdfView->hide();
    }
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
    if (m_pdfView)
        m_pdfView->setDocument(nullptr);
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
    m_document->close();
    delete m_documentBytes;
    m_documentBytes = new QBuffer(this);
    m_documentBytes->setData(bytes);
    m_documentBytes->open(QIODevice::ReadOnly);
    m_document->load(m_documentBytes);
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
    m_document->close();
    showWebView(true);
}

void PdfPreviewController::showWebView(bool web)
{
    if (m_pdfView)
        m_pdfView->setVisible(!web);
    if (m_webView)
        m_webView->setVisible(web);
}
