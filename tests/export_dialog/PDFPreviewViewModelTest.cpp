/*
 * Drives the export dialog's preview model through fakes and checks when it renders, what it shows
 * and what it exports. A changed setting only schedules a preview; flushing or generating starts a
 * run, which goes from the fake renderer to the fake exporter and then to page images that arrive
 * one by one. The fixture counts renderings, can make them fail, and can hold back the exporter's
 * replies or the drawing of pages, so a test can stop a run at a chosen point. Results come back
 * through the event loop, so a test has to wait, or process events, before it checks them.
 */
#include "ExportDialogFakes.h"

#include "TestSupport.h"
#include "export_dialog/PdfPageImages.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#include <algorithm>

namespace {

// Waits until no run is active and none is scheduled; checking isGenerating() alone would pass
// during the delay before a scheduled run starts. With nothing started it returns true at once, so
// start or flush a preview first. False means the wait timed out.
bool generated(PDFPreviewViewModel &model)
{
    return waitUntil([&] { return !model.isGenerating() && !model.hasPendingPreview(); });
}

} // namespace

TEST(PDFPreviewViewModel, aBurstOfChangesGivesOneGenerationAndAnEqualValueNone)
{
    ModelFixture fixture;
    auto model = fixture.make();
    EXPECT_FALSE(model->hasPendingPreview()) << "construction schedules nothing";

    // Setting the value the model already holds must not count as a change.
    model->setSettings(model->settings());
    EXPECT_FALSE(model->hasPendingPreview());

    for (int margin : {10, 20, 30})
        model->setSettings(withMargin(margin));
    EXPECT_TRUE(model->hasPendingPreview());
    // The three changes have only been scheduled. The flush below runs the preview now instead of
    // waiting out the delay.
    EXPECT_EQ(fixture.renderer->calls, 0);
    model->flushPendingPreview();
    ASSERT_TRUE(generated(*model));
    EXPECT_EQ(fixture.renderer->calls, 1);
    ASSERT_EQ(fixture.exporter->pages.size(), 1);
    // Only the last of 10, 20 and 30 reaches the exporter, so the run reads the settings when it
    // starts, not when it was scheduled.
    EXPECT_EQ(fixture.exporter->pages.first(), QStringLiteral("page margin 30"));
    EXPECT_EQ(model->thumbnails().size(), 3);
    EXPECT_EQ(model->generationProgress(), 1.0);
    EXPECT_EQ(model->contentAnalysis()->estimatedPageCount, 3) << "the count follows the pages made";
}

TEST(PDFPreviewViewModel, theEditingHoldGivesOneGenerationAtRelease)
{
    ModelFixture fixture;
    auto model = fixture.make();
    model->setIsEditingSettings(true);
    EXPECT_FALSE(model->hasPendingPreview());
    // While the hold is on, changes are taken into the settings but schedule nothing; the release
    // schedules one preview for them together.
    model->setSettings(withMargin(10));
    model->setSettings(withMargin(20));
    EXPECT_FALSE(model->hasPendingPreview());
    model->setIsEditingSettings(false);
    EXPECT_TRUE(model->hasPendingPreview());
    model->flushPendingPreview();
    ASSERT_TRUE(generated(*model));
    EXPECT_EQ(fixture.renderer->calls, 1);

    // Released with the settings back where they were: still one rebuild.
    model->setIsEditingSettings(true);
    // Releasing schedules a preview without comparing the settings with those from before the
    // hold.
    model->setIsEditingSettings(false);
    EXPECT_TRUE(model->hasPendingPreview());
}

TEST(PDFPreviewViewModel, switchingToDocxDropsThePreviewAndBackSchedulesOne)
{
    ModelFixture fixture;
    auto model = fixture.make();
    model->startPreview();
    ASSERT_TRUE(generated(*model));
    ASSERT_FALSE(model->thumbnails().isEmpty());
    ASSERT_TRUE(model->cachedPDFData());

    // A DOCX export has no pages to show, so the images and the cached PDF go at once and nothing
    // new is scheduled.
    model->setExportFormat(ExportFormat::docx);
    EXPECT_TRUE(model->thumbnails().isEmpty());
    EXPECT_FALSE(model->cachedPDFData());
    EXPECT_FALSE(model->hasPendingPreview());

    for (ExportFormat format : {ExportFormat::pdf, ExportFormat::html}) {
        // Every pass starts from DOCX, because it is leaving DOCX that schedules a preview. The
        // cancel at the end clears the schedule, so the next pass cannot succeed on what this one
        // left.
        model->setExportFormat(ExportFormat::docx);
        model->setExportFormat(format);
        EXPECT_TRUE(model->hasPendingPreview());
        model->cancelPreview();
    }
    // With HTML chosen the preview is still a PDF with pages.
    model->setExportFormat(ExportFormat::docx);
    model->setExportFormat(ExportFormat::html);
    model->flushPendingPreview();
    ASSERT_TRUE(generated(*model));
    EXPECT_EQ(model->thumbnails().size(), 3);
    // The dialog starts a preview on appearing for PDF only.
    model->cancelPreview();
    model->startPreview();
    EXPECT_FALSE(model->isGenerating());
}

TEST(PDFPreviewViewModel, aFailedGenerationKeepsTheOldPagesAndReportsTheError)
{
    ModelFixture fixture;
    auto model = fixture.make();
    model->generatePreview();
    ASSERT_TRUE(generated(*model));
    fixture.renderer->fail = true;
    // The second run fails after a good one: its three old pages stay on view, but the cached PDF
    // is dropped, so an export cannot pick up the old file.
    model->generatePreview();
    ASSERT_TRUE(generated(*model));
    EXPECT_EQ(model->errorMessage(), QStringLiteral("The page could not be rendered."));
    EXPECT_EQ(model->thumbnails().size(), 3);
    EXPECT_FALSE(model->cachedPDFData());

    fixture.renderer->fail = false;
    model->generatePreview();
    // Checked without a wait in between: the error goes when the run starts, not when it succeeds.
    EXPECT_FALSE(model->errorMessage()) << "a new generation clears the error";
}

TEST(PDFPreviewViewModel, aChangeDuringAGenerationCancelsItAndItsLateAnswerIsDropped)
{
    ModelFixture fixture;
    auto model = fixture.make();
    // The exporter now keeps its replies in `held` instead of answering, so the run stays open
    // until the test delivers one by hand.
    fixture.exporter->holdReplies = true;
    model->generatePreview();
    ASSERT_TRUE(waitUntil([&] { return fixture.exporter->held.size() == 1; }));
    EXPECT_TRUE(model->isGenerating());

    model->setSettings(withMargin(12));
    EXPECT_FALSE(model->isGenerating());
    EXPECT_TRUE(fixture.exporter->held.first().isCancelled()) << "the exporter is told to stop";
    fixture.exporter->held.first().deliver(fixture.exporter->pdf);
    // Lets a queued delivery arrive first. Otherwise the empty list below might only mean that the
    // answer was still on its way.
    QCoreApplication::processEvents();
    EXPECT_TRUE(model->thumbnails().isEmpty());
    EXPECT_FALSE(model->cachedPDFData());
    // The change that cancelled the run has scheduled its own preview, and the late answer must
    // not disturb that.
    EXPECT_TRUE(model->hasPendingPreview());

    // Closing the dialog cancels what is pending.
    model->cancelPreview();
    EXPECT_FALSE(model->hasPendingPreview());
}

TEST(PDFPreviewViewModel, pageImagesStopAtTheLimitAndFitTheirBox)
{
    const QByteArray pdf = pdfOfPages(5);
    // The limit of 3 cuts off the last two pages. The size comes from the smaller scale: 150/612
    // is about 0.245 and 200/792 about 0.253, so the width fills the box and the height is 792 ×
    // 0.245, about 194.
    const QList<QImage> images = PdfPageImages::thumbnails(pdf, 3, PDFPreviewViewModel::thumbnailSize);
    ASSERT_EQ(images.size(), 3);
    // Letter (612 × 792) fitted into 150 × 200.
    EXPECT_EQ(images.first().size(), QSize(150, 194));
    // Bytes that are no PDF give an empty list.
    EXPECT_TRUE(PdfPageImages::thumbnails("not a pdf", 3, {150, 200}).isEmpty());
    EXPECT_EQ(PDFPreviewViewModel::maxThumbnails, 500);
}

TEST(PDFPreviewViewModel, theEnlargedPageBoxFollowsTheOrientation)
{
    struct Case
    {
        QSizeF page;
        QSize box;
    };
    // The box is turned on its side only for a page wider than it is tall; a square page keeps the
    // upright box.
    const Case cases[] = {
        {{842, 595}, {1000, 800}},
        {{595, 842}, {800, 1000}},
        {{500, 500}, {800, 1000}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PdfPageImages::highResBox(c.page, PDFPreviewViewModel::highResThumbnailSize), c.box) << c.page.width();

    ModelFixture fixture;
    auto model = fixture.make();
    // Two levels of optional: the outer one says whether an answer has come, the inner one whether
    // it holds an image.
    std::optional<std::optional<QImage>> answer;
    QObject context;
    model->generateHighResThumbnail(0, &context, [&](std::optional<QImage> image) { answer = image; });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer) << "no cached PDF";

    fixture.exporter->pdf = makeTestPdf({{842, 595}, {595, 842}});
    model->generatePreview();
    ASSERT_TRUE(generated(*model));
    // Clears the previous answer before asking, or the wait would end at once on the old image.
    // The two levels are folded into one on return, so a timeout also reads as no image.
    const auto enlarged = [&](int index) {
        answer.reset();
        model->generateHighResThumbnail(index, &context, [&](std::optional<QImage> image) { answer = image; });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(std::nullopt);
    };
    ASSERT_TRUE(enlarged(0));
    // 842 × 595 into 1000 × 800: the scales are about 1.19 and 1.34, the smaller wins, and the
    // width reaches 1000. The upright page below reaches 1000 in height the same way.
    EXPECT_EQ(enlarged(0)->width(), 1000);
    ASSERT_TRUE(enlarged(1));
    EXPECT_EQ(enlarged(1)->height(), 1000);
    // The PDF has two pages, so index 2 is past the end and is answered with no image.
    EXPECT_FALSE(enlarged(2));
}

TEST(PDFPreviewViewModel, exportDataReusesThePreviewOnlyForTheSettingsItShows)
{
    ModelFixture fixture;
    auto model = fixture.make();
    model->generatePreview();
    ASSERT_TRUE(generated(*model));
    const QByteArray previewPDF = *model->cachedPDFData();

    std::optional<ExportResult> result;
    QObject context;
    const auto exportNow = [&] {
        result.reset();
        model->exportData(ExportReply(&context, [&](const ExportResult &r) { result = r; }));
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
    };
    exportNow();
    ASSERT_TRUE(result->hasBytes());
    EXPECT_EQ(result->bytes(), previewPDF);
    // The exporter would still hand out the same PDF, so equal bytes alone prove nothing; the
    // unchanged count of renderings shows the reuse.
    EXPECT_EQ(fixture.renderer->calls, 1) << "no new rendering";

    // Changed and exported before the debounce: the new layout, not the old PDF.
    fixture.exporter->pdf = pdfOfPages(2);
    model->setSettings(withMargin(99));
    // No flush comes first: the scheduled preview has not run, and the export has to notice by
    // itself that the cached PDF belongs to other settings.
    exportNow();
    ASSERT_TRUE(result->hasBytes());
    EXPECT_EQ(fixture.exporter->pages.last(), QStringLiteral("page margin 99"));
    EXPECT_EQ(result->bytes(), fixture.exporter->pdf);
    EXPECT_FALSE(model->isGenerating()) << "exporting is not a preview generation";

    model->setExportFormat(ExportFormat::docx);
    exportNow();
    EXPECT_EQ(result->bytes(), QByteArray("DOCX bytes"));

    model->setExportFormat(ExportFormat::html);
    exportNow();
    // The HTML export is the page the fake renderer made, and its text shows that margin 99
    // survived both switches of format.
    EXPECT_EQ(result->bytes(), QByteArray("page margin 99"));

    fixture.renderer->fail = true;
    exportNow();
    ASSERT_FALSE(result->hasBytes());
    EXPECT_EQ(result->error().errorDescription(), QStringLiteral("The page could not be rendered."));
}

TEST(PDFPreviewViewModel, constructionTakesRememberedSettingsAndTheExactRtlSetting)
{
    struct Case
    {
        std::optional<QString> direction;
        TextDirection expected;
    };
    // Only the exact text `rtl` turns the direction; other case, a leading space or no value at
    // all mean left-to-right.
    const Case cases[] = {
        {std::nullopt, TextDirection::ltr},
        {QStringLiteral("rtl"), TextDirection::rtl},
        {QStringLiteral("RTL"), TextDirection::ltr},
        {QStringLiteral(" rtl"), TextDirection::ltr},
        {QStringLiteral("ltr"), TextDirection::ltr},
    };
    for (const Case &c : cases) {
        ModelFixture fixture;
        if (c.direction)
            fixture.defaults->setValue(QStringLiteral("textDirection"), *c.direction);
        ExportSettings candidate = withMargin(11);
        // The candidate is given the opposite direction, so the expected one can only have come
        // from the stored setting.
        candidate.textDirection = c.expected == TextDirection::rtl ? TextDirection::ltr : TextDirection::rtl;
        auto model = fixture.make(candidate);
        EXPECT_EQ(model->settings().textDirection, c.expected) << c.direction.value_or(QStringLiteral("absent")).toStdString();
    }

    ModelFixture fixture;
    auto forgetful = fixture.make(withMargin(11));
    EXPECT_FALSE(forgetful->rememberSettings());
    EXPECT_EQ(forgetful->settings().marginTop, 11) << "the window's settings";
    EXPECT_EQ(forgetful->contentAnalysis()->estimatedPageCount, 7);

    forgetful->setSettings(withMargin(40));
    // Stores margin 40 and also turns remembering on, which is why the next model over the same
    // defaults prefers 40 to the 11 it is given.
    forgetful->persistSettings();
    EXPECT_TRUE(fixture.defaults->boolValue(QStringLiteral("rememberExportSettings"), false));
    auto remembering = fixture.make(withMargin(11));
    EXPECT_TRUE(remembering->rememberSettings());
    EXPECT_EQ(remembering->settings().marginTop, 40) << "the stored settings";

    // Remembering is still on, so unreadable settings fall back to the built-in defaults and not
    // to the window's margin of 11.
    fixture.defaults->setValue(QStringLiteral("exportSettings"), QByteArray("{broken"));
    EXPECT_EQ(fixture.make(withMargin(11))->settings().marginTop, ExportSettings::defaults().marginTop);
}

TEST(PDFPreviewViewModel, pagesComeInOrderAfterTheCountAndEndAsOneWholePreview)
{
    ModelFixture fixture;
    fixture.holdPages();
    auto model = fixture.make();
    fixture.exporter->pdf = pdfOfPages(5);
    QList<int> counts;
    // Notes the number of pages at every change signal. A list that was emptied and refilled
    // during the run would show up as a falling number.
    QObject::connect(model.get(), &PDFPreviewViewModel::thumbnailsChanged, model.get(),
                     [&] { counts.append(int(model->thumbnails().size())); });
    model->generatePreview();

    // The count as soon as the PDF opens, before any page is drawn.
    ASSERT_TRUE(waitUntil([&] { return model->pageCount() == 5; }));
    EXPECT_TRUE(model->thumbnails().isEmpty());
    EXPECT_EQ(model->loadingPageCount(), 0) << "no placeholders before the first page";

    // Two permits let exactly two of the five pages be drawn, which leaves 5 - 2 = 3 placeholders.
    fixture.gate->permits.release(2);
    ASSERT_TRUE(waitUntil([&] { return model->thumbnails().size() == 2; }));
    EXPECT_TRUE(model->isGenerating());
    EXPECT_EQ(model->loadingPageCount(), 3);
    EXPECT_GT(model->generationProgress(), 0.6);
    EXPECT_LT(model->generationProgress(), 1.0);
    EXPECT_EQ(model->contentAnalysis()->estimatedPageCount, 7) << "the estimate is replaced at the end";

    fixture.gate->open();
    ASSERT_TRUE(generated(*model));
    EXPECT_EQ(model->thumbnails().size(), 5);
    EXPECT_EQ(model->loadingPageCount(), 0);
    EXPECT_EQ(model->generationProgress(), 1.0);
    EXPECT_EQ(model->contentAnalysis()->estimatedPageCount, 5);
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end())) << "pages only ever added, in order";
    EXPECT_EQ(counts.last(), 5);
}

TEST(PDFPreviewViewModel, aRegenerationKeepsTheOldPagesUntilItsFirstAndIgnoresAStaleRun)
{
    ModelFixture fixture;
    fixture.holdPages();
    auto model = fixture.make();
    // The gate stands open for the first run, whose three pages are to be the old ones, and is
    // closed again for the second.
    fixture.gate->held = false;
    model->generatePreview();
    ASSERT_TRUE(generated(*model));
    ASSERT_EQ(model->thumbnails().size(), 3);
    // QImage's cache key identifies its contents, so an equal key later means the very same image
    // was kept, not an equal one drawn again.
    const qint64 oldFirst = model->thumbnails().first().cacheKey();

    // A four-page regeneration, held before its first page: the old pages stay.
    fixture.gate->held = true;
    fixture.exporter->pdf = pdfOfPages(4);
    model->generatePreview();
    ASSERT_TRUE(waitUntil([&] { return model->pageCount() == 4; }));
    EXPECT_EQ(model->thumbnails().size(), 3);
    EXPECT_EQ(model->thumbnails().first().cacheKey(), oldFirst);
    EXPECT_EQ(model->loadingPageCount(), 0) << "old pages get no placeholders";

    // Its first page replaces them.
    fixture.gate->permits.release(1);
    // One page and not four: the first new page replaces the three old ones instead of joining
    // them.
    ASSERT_TRUE(waitUntil([&] { return model->thumbnails().size() == 1; }));
    EXPECT_EQ(model->loadingPageCount(), 3);

    // Closing cancels the run: what it still makes is never shown.
    model->cancelPreview();
    EXPECT_FALSE(model->isGenerating());
    EXPECT_TRUE(model->thumbnails().isEmpty());
    // Order matters: the gate opens so a blocked job can go on, the pool is waited for so the job
    // has ended, and the events are processed so anything it posted arrives. Only then does an
    // empty list show that late pages are dropped.
    fixture.gate->open();
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(model->thumbnails().isEmpty());
    EXPECT_FALSE(model->pageCount());
    // The first run entered the gate three times and a complete second one would add four, so
    // fewer than 7 means the cancelled job ended early.
    EXPECT_LT(fixture.gate->entered, 3 + 4) << "the cancelled job stopped before its last page";

    // A new run shows its own pages only.
    fixture.exporter->pdf = pdfOfPages(2, QSizeF(792, 612));
    model->generatePreview();
    ASSERT_TRUE(generated(*model));
    ASSERT_EQ(model->thumbnails().size(), 2);
    for (const QImage &page : model->thumbnails())
        EXPECT_GT(page.width(), page.height()) << "only the new run's landscape pages";
    EXPECT_EQ(model->pageCount(), 2);
}
