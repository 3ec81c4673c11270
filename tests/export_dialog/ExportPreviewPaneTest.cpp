/*
 * Checks what the preview pane shows while a preview is generated, replaced, refused or switched
 * off, and how its page cards and the zoom overlay behave. The tests steer the model through the
 * fakes: holding a PDF reply or the page gate stops it at a chosen point, and releasing it lets
 * the next state appear. Rendering answers come through the event loop, so each step waits for its
 * condition before the widgets are read.
 */
#include "ExportDialogFakes.h"

#include "TestSupport.h"
#include "export_dialog/ExportPageList.h"
#include "export_dialog/ExportPanelSections.h"
#include "export_dialog/ExportPreviewPane.h"
#include "export_dialog/ExportSettingsPanel.h"
#include "export_dialog/PDFExportPreviewSheet.h"
#include "export_dialog/PDFPageThumbnailView.h"
#include "export_dialog/PageZoomOverlay.h"
#include "export_dialog/PdfPageImages.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using Content = ExportPreviewPane::Content;

// True once nothing is running or waiting to run, and false if that does not happen before the
// wait gives up. Callers assert on it before they read pages.
bool settled(PDFPreviewViewModel &model)
{
    return waitUntil([&] { return !model.isGenerating() && !model.hasPendingPreview(); });
}

ExportSettings unpaginated()
{
    ExportSettings settings = ExportSettings::defaults();
    settings.pdfOptions.paginated = false;
    return settings;
}

} // namespace

TEST(ExportPreviewPane, contentFollowsTheModelFirstRowFirst)
{
    ModelFixture fixture;
    auto model = fixture.make();
    ExportPreviewPane pane(*model, *fixture.defaults);
    pane.resize(240, 500);
    pane.show();
    EXPECT_EQ(pane.content(), Content::empty);
    EXPECT_FALSE(pane.showsProgress());

    // The first generation, its PDF not yet answered: the generating notice and the strip.
    fixture.exporter->holdReplies = true;
    model->generatePreview();
    // The page is rendered on another thread first, so the request reaches the exporter some time
    // after generatePreview() returns.
    ASSERT_TRUE(waitUntil([&] { return fixture.exporter->held.size() == 1; }));
    EXPECT_EQ(pane.content(), Content::generating);
    EXPECT_TRUE(pane.findChild<QWidget *>(QStringLiteral("progressStrip"))->isVisible());
    // Taking the reply out of the list empties it, so the next wait for a size of 1 can only be
    // met by the next generation.
    fixture.exporter->held.takeFirst().deliver(pdfOfPages(3));
    ASSERT_TRUE(settled(*model));
    EXPECT_EQ(pane.content(), Content::pages);
    EXPECT_EQ(pane.pageList()->itemCount(), 3);
    EXPECT_FALSE(pane.findChild<QWidget *>(QStringLiteral("progressStrip"))->isVisible());

    // Regenerating keeps the old pages on screen with the strip below them.
    model->generatePreview();
    // This reply is left unanswered on purpose, which keeps the generation running through the
    // checks that follow.
    ASSERT_TRUE(waitUntil([&] { return fixture.exporter->held.size() == 1; }));
    EXPECT_EQ(pane.content(), Content::pages);
    EXPECT_TRUE(pane.findChild<QWidget *>(QStringLiteral("progressStrip"))->isVisible());

    // Pagination off wins over everything, the running generation included.
    model->setSettings(unpaginated());
    // The continuous page is expected although three pages and a running generation are both
    // there, which shows the order of precedence.
    EXPECT_EQ(pane.content(), Content::continuousPage);
    EXPECT_FALSE(pane.findChild<QWidget *>(QStringLiteral("progressStrip"))->isVisible());
    model->setSettings(ExportSettings::defaults());

    // A failed regeneration over old pages shows the error; Retry starts again.
    fixture.exporter->held.clear();
    // The held reply was dropped and new ones are answered at once, so the next generation can end
    // only through the renderer's failure.
    fixture.exporter->holdReplies = false;
    fixture.renderer->fail = true;
    model->generatePreview();
    ASSERT_TRUE(settled(*model));
    // The old pages are still in the model, so the pane shows the error because it ranks above
    // them, not because there is nothing else to show.
    ASSERT_EQ(model->thumbnails().size(), 3);
    EXPECT_EQ(pane.content(), Content::error);
    EXPECT_EQ(pane.findChild<QLabel *>(QStringLiteral("errorText"))->text(),
              QStringLiteral("The page could not be rendered."));
    // The failure has to be lifted before the click, or Retry would end in the same error.
    fixture.renderer->fail = false;
    pane.findChild<QPushButton *>(QStringLiteral("retryButton"))->click();
    ASSERT_TRUE(settled(*model));
    EXPECT_EQ(pane.content(), Content::pages);
}

TEST(ExportPreviewPane, layoutToggleIsStoredAndSizesTheCards)
{
    struct Case
    {
        bool grid;
        PageOrientation orientation;
        QSize card;
    };
    const Case cases[] = {
        {false, PageOrientation::portrait, {120, 156}},
        {false, PageOrientation::landscape, {156, 120}},
        {true, PageOrientation::portrait, {80, 100}},
        {true, PageOrientation::landscape, {100, 80}},
    };
    for (const Case &c : cases) {
        // The toggle writes to the settings store, so each case gets a store of its own. A shared
        // one would let the grid choice leak into the next case.
        ModelFixture fixture;
        ExportSettings settings = ExportSettings::defaults();
        settings.orientation = c.orientation;
        auto model = fixture.make(settings);
        ExportPreviewPane pane(*model, *fixture.defaults);
        pane.resize(240, 600);
        pane.show();
        if (c.grid)
            pane.layoutToggle()->click();
        EXPECT_EQ(fixture.defaults->boolValue(QStringLiteral("pdfPreviewGridLayout"), false), c.grid);
        // The tooltip names the layout a click would lead to, not the current one.
        EXPECT_EQ(pane.layoutToggle()->toolTip(),
                  c.grid ? QStringLiteral("Switch to column layout") : QStringLiteral("Switch to grid layout"));
        model->generatePreview();
        ASSERT_TRUE(settled(*model));
        const QList<PDFPageThumbnailView *> cards = pane.pageList()->cards();
        ASSERT_EQ(cards.size(), 3);
        for (PDFPageThumbnailView *card : cards)
            EXPECT_EQ(card->cardRect().size(), c.card) << "grid " << c.grid;
        if (c.grid) {
            // Two columns: pages 1 and 2 share a row.
            EXPECT_EQ(pane.pageList()->itemRect(0).top(), pane.pageList()->itemRect(1).top());
            EXPECT_LT(pane.pageList()->itemRect(0).left(), pane.pageList()->itemRect(1).left());
        } else {
            // In a single column the second page lies below the first, so comparing the tops is
            // enough to tell the layouts apart.
            EXPECT_LT(pane.pageList()->itemRect(0).top(), pane.pageList()->itemRect(1).top());
        }
    }
}

// A page is drawn at its own proportions: a dark A4 page leaves no white
// bands inside the card frame, in either orientation.
TEST(PDFPageThumbnailView, drawsThePageWithoutWhiteBands)
{
    for (const bool landscape : {false, true}) {
        QImage page(landscape ? QSize(842, 595) : QSize(595, 842), QImage::Format_RGB32);
        page.fill(QColor(0x1e, 0x1e, 0x1e));
        PDFPageThumbnailView card(page, {.pageNumber = 1, .isLandscape = landscape});
        QPalette palette = card.palette();
        // The window colour is neither white nor the page's grey, so whatever the page leaves
        // uncovered can be told from a white band.
        palette.setColor(QPalette::Window, QColor(0x10, 0x14, 0x1a));
        card.setPalette(palette);
        card.setAutoFillBackground(true);
        const QImage shot = card.grab().toImage();
        // An A4 page is narrower than the frame: in a 120 by 156 card it is about 110 wide at full
        // height, which leaves some 5 pixels on either side. The point one pixel in from the edge
        // lies in that strip.
        const QRect frame = card.cardRect();
        // Just inside the frame, where the page does not reach: an edge
        // band for a page narrower (portrait) or flatter (landscape) than it.
        const QPoint edge = landscape ? QPoint(frame.center().x(), 1) : QPoint(1, frame.center().y());
        EXPECT_NE(shot.pixelColor(edge * shot.devicePixelRatio()), QColor(Qt::white)) << landscape;
        // A grabbed image is measured in device pixels, so the point is scaled by the ratio before
        // the colour is read.
        EXPECT_EQ(shot.pixelColor(frame.center() * shot.devicePixelRatio()), QColor(0x1e, 0x1e, 0x1e)) << landscape;
    }
}

TEST(ExportPageList, makesCardsOnlyNearTheVisibleRows)
{
    ExportPageList list;
    list.resize(240, 400);
    list.show();
    QImage page(150, 200, QImage::Format_RGB32);
    page.fill(Qt::white);
    // The 500 entries share one image's pixels, so the long list costs little memory.
    list.setPages(QList<QImage>(500, page));
    EXPECT_EQ(list.itemCount(), 500);
    EXPECT_LT(list.cards().size(), 20);
    // The cards are read right after the scroll without running the event loop, so the list has to
    // make them during the change itself.
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
    const QList<PDFPageThumbnailView *> cards = list.cards();
    EXPECT_LT(cards.size(), 20);
    // Looks for the last page by its number, because a small count of cards alone would also hold
    // if the scroll had made none at the end.
    bool lastMade = false;
    for (PDFPageThumbnailView *card : cards)
        lastMade = lastMade || card->options().pageNumber == 500;
    EXPECT_TRUE(lastMade);
}

TEST(PageZoomOverlay, opensOnAClickStepsWithinThePagesAndEscapeClosesItFirst)
{
    ModelFixture fixture;
    int cancels = 0;
    PDFExportPreviewSheet sheet(fixture.make(), {[&] { ++cancels; }, {}}, *fixture.defaults);
    sheet.show();
    PDFPreviewViewModel &model = *sheet.model();
    ASSERT_TRUE(settled(model));
    auto *pane = qobject_cast<ExportPreviewPane *>(sheet.previewPane());
    ASSERT_TRUE(pane);
    auto *zoom = qobject_cast<PageZoomOverlay *>(sheet.pageOverlay());
    ASSERT_TRUE(zoom);
    ASSERT_EQ(pane->pageList()->cards().size(), 3);

    QWidget *second = nullptr;
    // The card is found by its page number, so the test does not depend on the order in which
    // cards() returns them.
    for (PDFPageThumbnailView *card : pane->pageList()->cards()) {
        if (card->options().pageNumber == 2)
            second = card;
    }
    ASSERT_TRUE(second);
    QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
    EXPECT_TRUE(zoom->isVisible());
    EXPECT_EQ(zoom->pageLabel()->text(), QStringLiteral("Page 2 of 3"));
    // boundedTo() takes the smaller of each dimension, so the sizes are equal only if the card
    // fits within the limits both ways.
    EXPECT_EQ(zoom->cardRect().size().boundedTo(PageZoomOverlay::cardLimits(false)), zoom->cardRect().size());
    // The sharper image is requested on opening and arrives later; the wider result then proves it
    // is not the thumbnail again.
    ASSERT_TRUE(waitUntil([&] { return zoom->highResThumbnail().has_value(); }));
    EXPECT_FALSE(zoom->isLoadingHighRes());
    EXPECT_GT(zoom->highResThumbnail()->width(), model.thumbnails().at(1).width());

    zoom->nextButton()->click();
    EXPECT_EQ(zoom->pageLabel()->text(), QStringLiteral("Page 3 of 3"));
    EXPECT_FALSE(zoom->nextButton()->isEnabled());
    // Calls the step directly, past the disabled button, to show that the overlay itself stops at
    // the last index, 2.
    zoom->showNext();
    EXPECT_EQ(zoom->selectedPageIndex(), 2);
    zoom->previousButton()->click();
    zoom->previousButton()->click();
    EXPECT_EQ(zoom->selectedPageIndex(), 0);
    EXPECT_FALSE(zoom->previousButton()->isEnabled());
    EXPECT_TRUE(zoom->nextButton()->isEnabled());

    // The first Escape is used up by the overlay and clears its page and image. Only the second
    // one reaches the sheet and counts as a cancel.
    QTest::keyClick(zoom, Qt::Key_Escape);
    EXPECT_FALSE(zoom->isVisible());
    EXPECT_FALSE(zoom->selectedPageIndex());
    EXPECT_FALSE(zoom->highResThumbnail());
    EXPECT_FALSE(zoom->isLoadingHighRes());
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(cancels, 0);
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(sheet.isVisible());
}

TEST(PageZoomOverlay, aSlowRenderingNeverLandsOnAnotherPage)
{
    ModelFixture fixture;
    // Page 2 is landscape, so its rendering has a shape of its own.
    auto model = fixture.make();
    // The exporter exists only after make(), and the PDF must be in place before the preview is
    // generated, so the order of these lines matters.
    fixture.exporter->pdf = makeTestPdf({QSizeF(612, 792), QSizeF(792, 612), QSizeF(612, 792)});
    model->generatePreview();
    ASSERT_TRUE(settled(*model));
    QWidget host;
    host.resize(900, 640);
    PageZoomOverlay zoom(*model, &host);
    host.show();

    // Open on page 1 and move on before its rendering can answer (answers
    // come through the event loop): only page 2's rendering is taken.
    zoom.open(0);
    EXPECT_TRUE(zoom.isLoadingHighRes());
    // Two renderings are now under way, and the answer for page 1 belongs to a page no longer
    // shown.
    zoom.showNext();
    EXPECT_TRUE(zoom.isLoadingHighRes());
    ASSERT_TRUE(waitUntil([&] { return !zoom.isLoadingHighRes(); }));
    // Renders page 2 separately at the same size limit for comparison. Sizes are enough, since a
    // landscape page cannot match the portrait shape of page 1.
    const std::optional<QImage> page2 = PdfPageImages::highResPage(*model->cachedPDFData(), 1,
                                                                   PDFPreviewViewModel::highResThumbnailSize);
    ASSERT_TRUE(zoom.highResThumbnail() && page2);
    EXPECT_EQ(zoom.highResThumbnail()->size(), page2->size());
    // A later request for page 1 as a barrier for the first one's answer.
    bool answered = false;
    model->generateHighResThumbnail(0, &host, [&](std::optional<QImage>) { answered = true; });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_EQ(zoom.highResThumbnail()->size(), page2->size());
    EXPECT_EQ(zoom.selectedPageIndex(), 1);

    // Closed during a rendering, opened on another page: no spinner left over
    // once that page has answered.
    zoom.close();
    // The rendering cut off by close() must not hold up this page's own loading state.
    zoom.open(2);
    ASSERT_TRUE(waitUntil([&] { return !zoom.isLoadingHighRes(); }));
    EXPECT_EQ(zoom.selectedPageIndex(), 2);

    // A single page: "Page 1 of 1" without steps.
    fixture.exporter->pdf = pdfOfPages(1);
    // With one page left, index 2 no longer exists, so the new pages have to close the overlay.
    model->generatePreview();
    ASSERT_TRUE(settled(*model));
    EXPECT_FALSE(zoom.isVisible()) << "page 3 is gone with the pages";
    zoom.close();
    zoom.open(0);
    EXPECT_EQ(zoom.pageLabel()->text(), QStringLiteral("Page 1 of 1"));
    EXPECT_FALSE(zoom.previousButton()->isVisible());
    EXPECT_FALSE(zoom.nextButton()->isVisible());
}

TEST(ExportPreviewPane, loadingCardsFollowThePagesMadeWhileAPreviewComes)
{
    for (const bool grid : {false, true}) {
        ModelFixture fixture;
        // Must come before make(), which hands the gate to the model only if it already exists.
        fixture.holdPages();
        ExportSettings settings = ExportSettings::defaults();
        settings.orientation = PageOrientation::landscape;
        auto model = fixture.make(settings);
        fixture.exporter->pdf = pdfOfPages(5);
        ExportPreviewPane pane(*model, *fixture.defaults);
        pane.setUseGridLayout(grid);
        // The list makes cards only near the visible rows, so the pane is tall enough for all five
        // to exist at once.
        pane.resize(240, 1200);
        pane.show();
        ExportSettingsPanel panel(*model, *fixture.defaults);
        model->generatePreview();

        // Opened, nothing drawn yet: still the generating notice.
        ASSERT_TRUE(waitUntil([&] { return model->pageCount() == 5; }));
        // The page count is known as soon as the PDF is opened, before the gate has let a single
        // image through.
        EXPECT_EQ(pane.content(), Content::generating);

        // Two pages made: their cards, then loading cards numbered on.
        fixture.gate->permits.release(2);
        // The two permits let pages 1 and 2 through, and the job then stops before page 3. That
        // gives two thumbnails but five items in the list.
        ASSERT_TRUE(waitUntil([&] { return pane.pageList()->itemCount() == 5 && model->thumbnails().size() == 2; }));
        EXPECT_EQ(pane.content(), Content::pages);
        QList<PDFPageThumbnailView *> cards = pane.pageList()->cards();
        ASSERT_EQ(cards.size(), 5);
        for (PDFPageThumbnailView *card : cards) {
            const int number = card->options().pageNumber;
            EXPECT_EQ(card->options().isLoading, number > 2) << number;
            // Placeholders are a card type of their own, so the flag and the class must agree for
            // every number.
            EXPECT_EQ(qobject_cast<LoadingThumbnailView *>(card) != nullptr, number > 2) << number;
            EXPECT_EQ(card->options().compact, grid);
            EXPECT_TRUE(card->options().isLandscape);
        }
        EXPECT_TRUE(pane.showsProgress());
        // The estimate uses the document's five pages rather than the two images made so far.
        EXPECT_EQ(panel.pageRange()->estimate()->text(), QStringLiteral("5 pages")) << "pages to come count";

        // All made: five page cards and nothing loading.
        fixture.gate->open();
        // Opening the gate ends the hold for good, so the remaining three pages follow without
        // further permits.
        ASSERT_TRUE(settled(*model));
        cards = pane.pageList()->cards();
        ASSERT_EQ(cards.size(), 5);
        for (PDFPageThumbnailView *card : cards)
            EXPECT_FALSE(card->options().isLoading) << card->options().pageNumber;
        EXPECT_FALSE(pane.showsProgress());
    }
}
