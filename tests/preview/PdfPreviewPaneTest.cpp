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
