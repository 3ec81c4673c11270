#include "document/HTMLRenderer.h"
#include "document/MarkdownParser.h"
#include "export/PDFExporting.h"
#include "platform/Debouncer.h"
#include "preview/DocumentViewModel.h"
#include "window/PDFPreviewFailureNotice.h"
#include "window/PreviewPDFGenerator.h"
#include "window/WindowState.h"

#include "TestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Answers only when the test says so, and remembers what it was asked.
class HeldExporter : public PDFExporting
{
public:
    struct Call
    {
        QString html;
        ExportSettings settings;
        // Kept with the call so that the test can deliver success, failure or cancellation later,
        // in the order it chooses.
        std::optional<ExportReply> reply;
    };

    void exportToPDF(const QString &html, const ExportSettings &settings, ExportReply reply) override
    {
        calls->push_back({html, settings, std::move(reply)});
    }

    // Shared, because the generator takes ownership of the exporter and the fixture still has to
    // read the calls.
    std::shared_ptr<std::vector<Call>> calls = std::make_shared<std::vector<Call>>();
};

struct GeneratorFixture
{
    GeneratorFixture()
        : model(std::make_unique<MarkdownParser>(), std::make_unique<HTMLRenderer>())
        , generator(state, model)
    {
        // The list is copied out before the move, since the local pointer is empty afterwards.
        auto exporter = std::make_unique<HeldExporter>();
        calls = exporter->calls;
        generator.setPDFExporter(std::move(exporter));
        model.updateContent(QStringLiteral("# Notes\n\nSome text."));
        state.setShowPDFPreview(true);
    }

    // Waits for the page to reach the exporter, then answers the oldest
    // unanswered call.
    bool answer(ExportResult result, std::size_t index)
    {
        if (!waitUntil([&] { return calls->size() > index; }, 30000))
            return false;
        (*calls)[index].reply->deliver(std::move(result));
        // A request kept during this generation starts the next one, and then the generating flag
        // may not be seen to drop. The arrival of a further call therefore counts as the end too.
        return waitUntil([&] { return !state.isGeneratingPreviewPDF() || calls->size() > index + 1; }, 30000);
    }

    // Declaration order matters: the generator is built from the state and the model, so both must
    // come before it, and they are destroyed after it.
    WindowState state;
    DocumentViewModel model;
    PreviewPDFGenerator generator;
    std::shared_ptr<std::vector<HeldExporter::Call>> calls;
};

} // namespace

TEST(PreviewPDFGenerator, SuccessReplacesThePDFAndFailureKeepsIt)
{
    GeneratorFixture f;
    ExportSettings settings = f.model.exportSettings();
    settings.themeId = QStringLiteral("not-the-window-theme");
    f.model.setExportSettings(settings);

    f.generator.generatePreviewPDF();
    EXPECT_TRUE(f.state.isGeneratingPreviewPDF());
    ASSERT_TRUE(f.answer(QByteArray("%PDF-first"), 0));
    EXPECT_EQ(f.state.previewPDFData(), QByteArray("%PDF-first"));
    EXPECT_FALSE(f.state.isGeneratingPreviewPDF());
    // The page follows the window's theme, not the settings' own.
    EXPECT_EQ((*f.calls)[0].settings.themeId, f.model.selectedTheme().id);
    EXPECT_TRUE((*f.calls)[0].html.contains(QStringLiteral("Some text.")));

    f.generator.generatePreviewPDF();
    ASSERT_TRUE(f.answer(ExportError::exportFailed(QStringLiteral("engine gone")), 1));
    EXPECT_EQ(f.state.previewPDFData(), QByteArray("%PDF-first"));
    EXPECT_FALSE(f.state.isGeneratingPreviewPDF());
}

TEST(PreviewPDFGenerator, HTMLDocumentsNeverGenerate)
{
    GeneratorFixture f;
    f.model.overrideDocumentType(DocumentType::html);
    f.generator.generatePreviewPDF();
    EXPECT_FALSE(f.state.isGeneratingPreviewPDF());
    // Lets queued work run, so that a generation started late would show up in the calls.
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.calls->empty());
}

TEST(PreviewPDFGenerator, AMarginPresetCostsAtMostOneMoreGenerationWithAllFourMargins)
{
    GeneratorFixture f;
    // The preview bar's preset: four writes, each asking for a new PDF.
    const auto preset = [&](int points) {
        // The first request is made when just the top margin has been written. The page can carry
        // all four new values only if the settings are read after this loop has finished.
        for (auto field : {&ExportSettings::marginTop, &ExportSettings::marginBottom, &ExportSettings::marginLeft,
                           &ExportSettings::marginRight}) {
            ExportSettings settings = f.model.exportSettings();
            settings.*field = points;
            f.model.setExportSettings(settings);
            f.generator.generatePreviewPDF();
        }
    };
    const auto hasMargins = [&](std::size_t call, int points) {
        const ExportSettings &settings = (*f.calls)[call].settings;
        return settings.marginTop == points && settings.marginBottom == points && settings.marginLeft == points
            && settings.marginRight == points;
    };

    // Made together with the request that starts a generation: one PDF.
    preset(20);
    ASSERT_TRUE(f.answer(QByteArray("%PDF-1"), 0));
    // Gives a leftover request the chance to start before the calls are counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(f.calls->size(), 1u);
    EXPECT_TRUE(hasMargins(0, 20));

    // Made while a generation runs: kept once and run when it ends.
    f.generator.generatePreviewPDF();
    // Once the call has arrived, its settings are fixed, so the preset that follows comes too late
    // for it. Its four requests fold into one, which makes three calls in total and not six.
    ASSERT_TRUE(waitUntil([&] { return f.calls->size() == 2; }, 30000));
    preset(36);
    EXPECT_TRUE(f.generator.hasPendingRequest());
    ASSERT_TRUE(f.answer(QByteArray("%PDF-2"), 1));
    ASSERT_TRUE(f.answer(QByteArray("%PDF-3"), 2));
    QCoreApplication::processEvents();
    ASSERT_EQ(f.calls->size(), 3u);
    EXPECT_TRUE(hasMargins(2, 36));
    EXPECT_EQ(f.state.previewPDFData(), QByteArray("%PDF-3"));

    // A request kept while the PDF preview is switched off is dropped.
    f.generator.generatePreviewPDF();
    ASSERT_TRUE(waitUntil([&] { return f.calls->size() == 4; }, 30000));
    f.generator.generatePreviewPDF();
    f.state.setShowPDFPreview(false);
    // With the preview off the kept request does not start, so this wait ends through the
    // generating flag and the count stays at four.
    ASSERT_TRUE(f.answer(QByteArray("%PDF-4"), 3));
    QCoreApplication::processEvents();
    EXPECT_EQ(f.calls->size(), 4u);
}

TEST(PreviewPDFGenerator, TextChangesGenerateOnceAfterThePause)
{
    GeneratorFixture f;
    EXPECT_EQ(f.generator.debouncer().delay(), 500);
    for (int i = 0; i < 5; ++i)
        f.generator.schedulePDFPreviewRegeneration();
    EXPECT_TRUE(f.generator.debouncer().isPending());
    EXPECT_FALSE(f.state.isGeneratingPreviewPDF());
    // Runs the pending work now instead of waiting out the 500 ms. The five scheduled requests end
    // in a single export.
    f.generator.debouncer().flush();
    EXPECT_TRUE(f.state.isGeneratingPreviewPDF());
    ASSERT_TRUE(f.answer(QByteArray("%PDF"), 0));
    EXPECT_EQ(f.calls->size(), 1u);
}

TEST(PreviewPDFGenerator, AFailureIsToldAboveThePreviewAndTryAgainMakesANewPDF)
{
    GeneratorFixture f;
    // Declared after the fixture, so the pane and the notice it owns are destroyed before the
    // generator and state the notice was given.
    QWidget pane;
    auto *notice = new PDFPreviewFailureNotice(f.generator, f.state, &pane);
    // A child widget is visible only when its parent is. With the pane shown, the next check
    // proves that the notice itself is hidden.
    pane.show();
    EXPECT_FALSE(notice->isVisible());

    f.generator.generatePreviewPDF();
    const ExportError timedOut = ExportError::webViewLoadFailed(QStringLiteral("Timeout loading content"));
    ASSERT_TRUE(f.answer(timedOut, 0));
    EXPECT_EQ(f.generator.failure(), timedOut.errorDescription());
    ASSERT_TRUE(notice->isVisible());
    // Plain text keeps anything in the error message that looks like markup from being rendered.
    EXPECT_EQ(notice->message()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(notice->message()->text().contains(QLatin1String("Timeout loading content")));

    // Trying again starts a new PDF at once; the notice goes while it runs.
    QTest::mouseClick(notice->tryAgainButton(), Qt::LeftButton);
    EXPECT_TRUE(f.state.isGeneratingPreviewPDF());
    EXPECT_FALSE(notice->isVisible());
    ASSERT_TRUE(f.answer(QByteArray("%PDF-again"), 1));
    EXPECT_EQ(f.state.previewPDFData(), QByteArray("%PDF-again"));
    // A successful generation clears the stored failure as well as hiding the notice.
    EXPECT_TRUE(f.generator.failure().isEmpty());
    EXPECT_FALSE(notice->isVisible());

    // Said only while the PDF preview is on; a window closing (which
    // cancels) tells nothing.
    f.generator.generatePreviewPDF();
    ASSERT_TRUE(f.answer(timedOut, 2));
    EXPECT_TRUE(notice->isVisible());
    f.state.setShowPDFPreview(false);
    EXPECT_FALSE(notice->isVisible());
    // The preview is switched on again first, so that the notice staying hidden is due to the
    // cancellation and not to the preview being off.
    f.state.setShowPDFPreview(true);
    f.generator.generatePreviewPDF();
    ASSERT_TRUE(f.answer(ExportError(ExportError::Kind::cancelled), 3));
    EXPECT_FALSE(notice->isVisible());
}
