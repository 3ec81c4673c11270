/*
 * Builds the preview pane's widget around one web view and passes the window's inputs on to the
 * coordinator and the PDF controller. Both the constructor and update() push background, document
 * URL, zoom and page kind first and offer the page last, since those settings govern the page that
 * follows. The PDF controller is asked before any HTML is sent; when it answers true, the HTML is
 * left alone. Wikilink clicks and hovers travel from the coordinator to the navigator, whose hover
 * result goes back to the coordinator to be shown.
 */
#include "preview/PreviewPaneView.h"

#include "preview/PdfPreviewController.h"
#include "preview/PreviewPaneCoordinator.h"
#include "preview/WikilinkNavigator.h"

#include <QPdfView>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {
constexpr int CoordinatorHandOverDelayMs = 100;
}

PreviewPaneView::PreviewPaneView(const Inputs &inputs, VaultManager *vault,
                                 std::function<void(PreviewPaneCoordinator *)> onCoordinatorReady, QWidget *parent)
    : QWidget(parent)
    , m_webView(new QWebEngineView(this))
    , m_coordinator(new PreviewPaneCoordinator(m_webView, vault, this))
    , m_pdfPreview(nullptr)
    , m_wikilinks(new WikilinkNavigator(vault, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_webView);
    // Made here rather than in the initialiser list because the callback that creates the PDF view
    // needs the layout.
    m_pdfPreview = new PdfPreviewController(
        m_coordinator, m_webView,
        [this, layout] {
            auto *pdfView = new QPdfView(this);
            layout->addWidget(pdfView);
            return pdfView;
        },
        this);

    m_coordinator->onWikilinkClick = [this](const QString &filename) { m_wikilinks->handleWikilinkClick(filename); };
    m_coordinator->onWikilinkHover = [this](const QString &filename, double x, double y) {
        m_wikilinks->handleWikilinkHover(filename, x, y);
    };
    connect(m_wikilinks, &WikilinkNavigator::hoverPreviewReady, m_coordinator,
            &PreviewPaneCoordinator::showWikilinkPreview);

    applyBackground(inputs.backgroundColor);
    m_coordinator->setDocumentURL(inputs.documentURL);
    m_coordinator->setScrollPastEnd(inputs.scrollPastEnd);
    m_coordinator->setZoomLevel(inputs.zoomLevel);
    m_pdfPreview->setZoomLevel(inputs.zoomLevel);
    m_coordinator->setShowsProgramPage(inputs.isProgramPage);
    // Must come before loadHTML() below, or the first page would not be held.
    if (inputs.holdFirstPage)
        m_coordinator->holdFirstPage();
    if (!m_pdfPreview->update(inputs.showPDFPreview, inputs.pdfData, inputs.pdfGridLayout) && !inputs.html.isEmpty())
        m_coordinator->loadHTML(inputs.html, inputs.scope);

    if (onCoordinatorReady) {
        // The timer is dropped with this widget, and the guarded pointer covers the coordinator
        // being deleted earlier.
        QPointer<PreviewPaneCoordinator> coordinator(m_coordinator);
        QTimer::singleShot(CoordinatorHandOverDelayMs, this, [coordinator, onCoordinatorReady] {
            if (coordinator)
                onCoordinatorReady(coordinator);
        });
    }
}

PreviewPaneView::~PreviewPaneView()
{
    // Deleted by hand so that it goes while the web view still exists; left to the base
    // destructor, the view, an earlier child, would go first.
    delete m_coordinator;
}

void PreviewPaneView::applyBackground(const QColor &color)
{
    // The page itself takes it from the coordinator, which knows whether it
    // shows a page of the program's or a document's own.
    m_coordinator->setThemeBackground(color);
    // Runs on every update, so an unchanged colour skips the palette work; an invalid one keeps
    // the palette as it was.
    if (!color.isValid() || m_webView->palette().color(QPalette::Window) == color)
        return;
    QPalette palette = m_webView->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Base, color);
    m_webView->setPalette(palette);
    m_webView->setAutoFillBackground(true);
}

void PreviewPaneView::releaseFirstPage()
{
    m_coordinator->releaseFirstPage();
}

void PreviewPaneView::update(const Inputs &inputs)
{
    applyBackground(inputs.backgroundColor);
    m_coordinator->setDocumentURL(inputs.documentURL);
    m_coordinator->setScrollPastEnd(inputs.scrollPastEnd);
    m_coordinator->setZoomLevel(inputs.zoomLevel);
    m_pdfPreview->setZoomLevel(inputs.zoomLevel);
    m_coordinator->setShowsProgramPage(inputs.isProgramPage);
    // While the PDF is shown, pages are not applied.
    if (m_pdfPreview->update(inputs.showPDFPreview, inputs.pdfData, inputs.pdfGridLayout))
        return;
    // Only the HTML is compared: new blocks or a new scope with the same text send nothing.
    if (inputs.html == m_coordinator->lastHTML())
        return;
    // An empty page goes to updateHTML() even before a first load.
    if (!m_coordinator->hasLoadedInitialContent() && !inputs.html.isEmpty())
        m_coordinator->loadHTML(inputs.html, inputs.scope);
    else
        m_coordinator->updateHTML(inputs.html, inputs.blocks, inputs.scope);
}
