#include "preview/PdfPreviewController.h"

#include "preview/OpenedPdf.h"
#include "preview/PdfGridLoader.h"
#include "preview/PreviewPaneCoordinator.h"

#include <QEvent>
#include <QPdfDocument>
#include <QPdfView>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <optional>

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
    if (QPdfView *view = pdfView()) {
        view->setDocument(&m_shown->document);
        applyZoom();
    }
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
            // A zoom other than 1 is a multiple of the fitted width, which
            // follows the view's width.
            m_pdfView->viewport()->installEventFilter(this);
            applyZoom();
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

void PdfPreviewController::setZoomLevel(double zoom)
{
    if (zoom <= 0 || zoom == m_zoomLevel)
        return;
    m_zoomLevel = zoom;
    applyZoom();
}

bool PdfPreviewController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && m_pdfView && watched == m_pdfView->viewport()
        && m_pdfView->zoomMode() == QPdfView::ZoomMode::Custom)
        applyZoom();
    return QObject::eventFilter(watched, event);
}

namespace {

// Where the middle of the view lies along a bar, as a fraction of the
// length the bar scrolls over (the view's own included).
qreal middleAlong(const QScrollBar &bar)
{
    const qreal length = bar.maximum() - bar.minimum() + bar.pageStep();
    return length > 0 ? (bar.value() - bar.minimum() + bar.pageStep() / 2.0) / length : 0.5;
}

void putMiddleAt(QScrollBar &bar, qreal fraction)
{
    const qreal length = bar.maximum() - bar.minimum() + bar.pageStep();
    bar.setValue(bar.minimum() + qRound(fraction * length - bar.pageStep() / 2.0));
}

} // namespace

void PdfPreviewController::applyZoom()
{
    if (!m_pdfView)
        return;
    QPdfDocument *document = m_pdfView->document();
    std::optional<qreal> factor;
    if (m_zoomLevel != 1.0 && document && document->pageCount() > 0) {
        // The factor the view fits the widest page to its width with, as
        // the view reckons it (a point is a 72nd of the screen's logical
        // inch), times the zoom. The vertical bar never comes and goes
        // (SteadyScrollBarRule), so the width fitted to never depends on
        // the pages' height, and this never feeds back into itself.
        qreal widest = 0;
        for (int page = 0; page < document->pageCount(); ++page)
            widest = std::max(widest, qreal(document->pagePointSize(page).width()));
        const QScreen *screen = m_pdfView->screen();
        const qreal pixelsPerPoint = (screen ? screen->logicalDotsPerInch() : 96.0) / 72.0;
        const QMargins margins = m_pdfView->documentMargins();
        const qreal room = m_pdfView->viewport()->width() - margins.left() - margins.right();
        if (widest > 0 && room > 0)
            factor = room / (widest * pixelsPerPoint) * m_zoomLevel;
    }
    const QPdfView::ZoomMode mode = factor ? QPdfView::ZoomMode::Custom : QPdfView::ZoomMode::FitToWidth;
    if (m_pdfView->zoomMode() == mode && (!factor || qFuzzyCompare(m_pdfView->zoomFactor(), *factor)))
        return;
    // The middle of the view stays on the same place of the pages.
    QScrollBar &across = *m_pdfView->horizontalScrollBar();
    QScrollBar &down = *m_pdfView->verticalScrollBar();
    const qreal middleAcross = middleAlong(across);
    const qreal middleDown = middleAlong(down);
    if (factor)
        m_pdfView->setZoomFactor(*factor);
    m_pdfView->setZoomMode(mode);
    putMiddleAt(across, middleAcross);
    putMiddleAt(down, middleDown);
}
