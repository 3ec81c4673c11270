// PDF mode of the preview pane in a real (offscreen) web view: the grid page
// through the scheme, the direct view, the same bytes again, broken bytes and
// leaving PDF mode. Every wait is bounded.
#include "preview/PdfGridLoader.h"
#include "preview/PdfPreviewController.h"
#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewPaneView.h"
#include "preview/PreviewWebPage.h"

#include "PdfTestSupport.h"
#include "PageEvaluation.h"
#include "QStringPrinter.h"
#include "TestSupport.h"

#include <QPdfView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWebEngineView>

#include <gtest/gtest.h>


namespace {

// Generous: a limit is only reached when something is wrong, never on a busy machine.
constexpr int LoadTimeoutMs = 60000;

} // namespace

TEST(PdfPreviewPaneTest, GridDirectAndBackToThePage)
{
    PreviewPaneView::Inputs inputs;
    inputs.html = QStringLiteral("<html><head><style>p{}</style></head><body><p id=\"doc\">doc</p></body></html>");
    PreviewPaneView pane(inputs, nullptr);
    pane.resize(800, 600);
    pane.show();
    PreviewPaneCoordinator *coordinator = pane.coordinator();
    PdfPreviewController *pdf = pane.pdfPreview();
    QSignalSpy finished(coordinator, &PreviewPaneCoordinator::pageLoadFinished);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, LoadTimeoutMs));

    // Grid layout: the page images in order, through the scheme.
    inputs.pdfData = makeTestPdf({{595, 842}, {842, 595}, {300, 300}});
    inputs.showPDFPreview = true;
    inputs.pdfGridLayout = true;
    pane.update(inputs);
    EXPECT_TRUE(pdf->isPDFMode());
    EXPECT_TRUE(pdf->isLoadingContent());
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 2; }, LoadTimeoutMs));
    EXPECT_FALSE(pdf->isLoadingContent());
    EXPECT_EQ(coordinator->page()->url().scheme(), "tallowpress");
    EXPECT_EQ(evaluateInPage(coordinator, "Array.from(document.querySelectorAll('.page img')).map(i => i.alt).join(',')")
                  .toString(),
              "Page 1,Page 2,Page 3");
    EXPECT_EQ(evaluateInPage(coordinator, "document.querySelector('.page img').naturalHeight").toInt(), 800);

    // The same bytes in the same layout do nothing; a page update is not applied.
    const quint64 generation = pdf->gridLoader()->generation();
    inputs.html = QStringLiteral("<html><head><style>p{}</style></head><body><p id=\"doc\">changed</p></body></html>");
    pane.update(inputs);
    EXPECT_EQ(pdf->gridLoader()->generation(), generation);
    EXPECT_FALSE(pdf->isLoadingContent());

    // Bytes that do not open leave the grid on screen and clear the flag.
    QSignalSpy failed(pdf->gridLoader(), &PdfGridLoader::gridFailed);
    inputs.pdfData = QByteArray("%PDF-1.4 broken");
    pane.update(inputs);
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }, LoadTimeoutMs));
    EXPECT_FALSE(pdf->isLoadingContent());
    EXPECT_EQ(evaluateInPage(coordinator, "document.querySelectorAll('.page img').length").toInt(), 3);

    // The PDF view (and the thread it starts) comes with the first PDF shown
    // in it: every tab of every window had one.
    EXPECT_EQ(pane.findChild<QPdfView *>(), nullptr);

    // Direct layout: the PDF view takes the web view's place.
    inputs.pdfData = makeTestPdf({{595, 842}, {595, 842}});
    inputs.pdfGridLayout = false;
    pane.update(inputs);
    EXPECT_TRUE(pane.findChild<QPdfView *>()->isVisible());
    EXPECT_FALSE(pane.webView()->isVisible());
    EXPECT_FALSE(pdf->isLoadingContent());

    // Leaving PDF mode shows the document's page again.
    inputs.showPDFPreview = false;
    pane.update(inputs);
    EXPECT_FALSE(pdf->isPDFMode());
    EXPECT_TRUE(pane.webView()->isVisible());
    EXPECT_FALSE(pane.findChild<QPdfView *>()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 3; }, LoadTimeoutMs));
    EXPECT_EQ(evaluateInPage(coordinator, "document.getElementById('doc').textContent").toString(), "changed");
}

// The preview's zoom magnifies the PDF shown directly, as it does the page:
// at 1 the pages fit the view's width, at 2 they are twice that wide and at
// 0.5 half, whatever the view's width, and the middle of the view stays on
// the same place of the pages.
TEST(PdfPreviewPaneTest, TheZoomMagnifiesThePDFsPagesAroundTheMiddleOfTheView)
{
    PreviewPaneView::Inputs inputs;
    inputs.html = QStringLiteral("<html><body><p>doc</p></body></html>");
    inputs.pdfData = makeTestPdf({{595, 842}, {595, 842}, {595, 842}});
    inputs.showPDFPreview = true;
    PreviewPaneView pane(inputs, nullptr);
    pane.resize(800, 600);
    pane.show();
    auto *view = pane.findChild<QPdfView *>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitUntil([&] { return view->isVisible() && pane.pdfPreview()->shownPageCount() == 3; }));
    QCoreApplication::processEvents();

    // How large the pages are drawn: the length the view scrolls over, less
    // its margins and the spaces between the pages; and how wide the page
    // fitted to the view's width is.
    const auto pagesHeight = [view] {
        const QScrollBar *bar = view->verticalScrollBar();
        const QMargins margins = view->documentMargins();
        return bar->maximum() - bar->minimum() + view->viewport()->height() - margins.top() - margins.bottom()
            - 2 * view->pageSpacing();
    };
    const auto fittedWidth = [view] {
        return view->viewport()->width() - view->documentMargins().left() - view->documentMargins().right();
    };
    const int fitted = pagesHeight();
    ASSERT_NEAR(fitted, 3 * fittedWidth() * 842 / 595, 8);
    const auto middleDown = [view] {
        const QScrollBar *bar = view->verticalScrollBar();
        return (bar->value() + bar->pageStep() / 2.0) / (bar->maximum() - bar->minimum() + bar->pageStep());
    };
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
    const double middle = middleDown();

    for (const double zoom : {2.0, 0.5, 1.25, 1.0}) {
        SCOPED_TRACE(zoom);
        inputs.zoomLevel = zoom;
        pane.update(inputs);
        EXPECT_NEAR(pagesHeight(), fitted * zoom, 8);
        EXPECT_NEAR(middleDown(), middle, 0.02);
    }

    // The zoomed pages follow the view's width.
    inputs.zoomLevel = 2.0;
    pane.update(inputs);
    pane.resize(600, 600);
    QCoreApplication::processEvents();
    EXPECT_NEAR(pagesHeight(), 2 * 3 * fittedWidth() * 842 / 595, 8);
}
