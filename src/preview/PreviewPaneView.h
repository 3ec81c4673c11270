#pragma once

#include "preview/PageScope.h"
#include "preview/PreviewBlockDiff.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class PdfPreviewController;
class PreviewPaneCoordinator;
class QWebEngineView;
class WikilinkNavigator;
class VaultManager;

// The preview pane: the one web view that shows the window's rendered page.
// The window hands it its inputs on every change; the coordinator behind it
// decides how each new page reaches the view.
class PreviewPaneView : public QWidget
{
    Q_OBJECT

public:
    struct Inputs
    {
        // The complete rendered page (DocumentViewModel::renderedHTML) and,
        // when known, its top-level blocks (renderedPageBlocks).
        QString html;
        std::optional<PreviewBlockDiff::PageBlocks> blocks;
        // What the page may show besides the note's own words
        // (renderedPageScope).
        PageScope scope;
        QUrl documentURL;
        bool scrollPastEnd = true;
        double zoomLevel = 1.0;
        // False for a document's own HTML page, which is shown as it is and
        // never gets the program's scripts or bridge.
        bool isProgramPage = true;
        // The PDF an export would produce, shown in place of the page while
        // showPDFPreview is on and there are bytes.
        QByteArray pdfData;
        bool showPDFPreview = false;
        bool pdfGridLayout = false;
        // The theme's background: the view shows it before and between pages,
        // so a dark theme never flashes white.
        QColor backgroundColor;
        // Read when the view is built: a view built for a tab not on screen
        // loads its first page when the tab shows (releaseFirstPage).
        bool holdFirstPage = false;
    };

    // `onCoordinatorReady` runs 0.1 s after the view is built.
    PreviewPaneView(const Inputs &inputs, VaultManager *vault,
                    std::function<void(PreviewPaneCoordinator *)> onCoordinatorReady = {}, QWidget *parent = nullptr);
    ~PreviewPaneView() override;

    // The update decision: the page goes in place or by reload; the same page
    // again does nothing.
    void update(const Inputs &inputs);
    // The tab the view was built for shows: a first page held back loads.
    void releaseFirstPage();

    PreviewPaneCoordinator *coordinator() const { return m_coordinator; }
    QWebEngineView *webView() const { return m_webView; }
    PdfPreviewController *pdfPreview() const { return m_pdfPreview; }
    // Wikilink clicks and hovers of the page; the window handles its
    // openFileRequested, createNoteRequested and noteCreationFailed.
    WikilinkNavigator *wikilinks() const { return m_wikilinks; }

private:
    void applyBackground(const QColor &color);

    QWebEngineView *m_webView;
    PreviewPaneCoordinator *m_coordinator;
    PdfPreviewController *m_pdfPreview;
    WikilinkNavigator *m_wikilinks;
};
