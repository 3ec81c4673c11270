// The preview pane bar and the in-window PDF preview in a real document
// window, with the real PDF exporter.
#include "app/AppDelegate.h"
#include "app/DocumentWindow.h"
#include "chrome/ChipMenuButton.h"
#include "chrome/WindowPaneBars.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorView.h"
#include "platform/Debouncer.h"
#include "platform/UserDefaults.h"
#include "preview/DocumentExports.h"
#include "preview/DocumentViewModel.h"
#include "preview/OpenedPdf.h"
#include "preview/PdfPreviewController.h"
#include "preview/PreviewPaneView.h"
#include "style/PaneToolbarButton.h"
#include "window/MainWindowView.h"
#include "window/PreviewPDFGenerator.h"
#include "window/PreviewPane.h"
#include "window/WindowState.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Zero pages stands for bytes that could not be opened as a PDF.
struct PdfInfo
{
    int pages = 0;
    QSizeF firstPage;
};

PdfInfo readPdf(const QByteArray &bytes)
{
    const OpenedPdf opened(bytes);
    if (!opened.isReady())
        return {};
    return {opened.document.pageCount(), opened.document.pagePointSize(0)};
}

// Each test gets a real window with a short document typed into it, so the bar, the view model and
// the exporter work together as they do in the app.
class PreviewPaneBarWindowTest : public ::testing::Test
{
protected:
    // The editor coordinator and the window actions need not exist right after show(), so both are
    // waited for before anything uses the view. The final wait makes sure the typed text has
    // reached the view model, which a PDF made earlier would miss.
    void SetUp() override
    {
        delegate = std::make_unique<AppDelegate>(UserDefaults::standard());
        delegate->openUntitled();
        window.reset(delegate->keyWindow());
        window->resize(1400, 800);
        window->show();
        ASSERT_TRUE(waitUntil([&] { return view()->editorCoordinator() != nullptr; }));
        ASSERT_TRUE(waitUntil([&] { return view()->windowActions() != nullptr; }));
        bar = view()->findChild<WindowPreviewPaneBar *>();
        ASSERT_TRUE(bar);
        HighlightingTextView *text = view()->editor()->textView();
        text->setFocus();
        QTest::keyClicks(text, QStringLiteral("# Pages"));
        QTest::keyClick(text, Qt::Key_Return);
        QTest::keyClick(text, Qt::Key_Return);
        QTest::keyClicks(text, QStringLiteral("Some text for the pages."));
        ASSERT_TRUE(waitUntil([&] { return view()->viewModel()->currentContent().contains("pages."); }));
    }
    // Typing in SetUp left the document edited, so the flag is cleared before the window is
    // destroyed.
    void TearDown() override
    {
        state()->setShowPDFPreview(false);
        view()->state()->setHasUnsavedChanges(false);
        window.reset();
    }

    MainWindowView *view() const { return window->currentView(); }
    WindowState *state() const { return view()->state(); }
    DocumentViewModel *model() const { return view()->viewModel(); }
    // Needs a generation beyond the count taken earlier and none still running, so an older result
    // cannot pass for the new one.
    bool waitForPDF(int generationsBefore, QSignalSpy &finished)
    {
        return waitUntil([&] { return finished.count() > generationsBefore && !state()->isGeneratingPreviewPDF(); },
                         60000);
    }

    // Declared before the window so that it outlives it.
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<DocumentWindow> window;
    WindowPreviewPaneBar *bar = nullptr;
};

} // namespace

TEST_F(PreviewPaneBarWindowTest, ToggleShowsThePagesAndLandscapeSwapsTheirSize)
{
    // Set up before the click, so that no finished signal can be missed.
    QSignalSpy finished(view()->previewPDFGenerator(), &PreviewPDFGenerator::generationFinished);
    ASSERT_TRUE(bar->pdfPreviewToggle());
    bar->pdfPreviewToggle()->click();
    EXPECT_TRUE(state()->showPDFPreview());
    ASSERT_TRUE(waitForPDF(0, finished));
    const PdfInfo portrait = readPdf(state()->previewPDFData());
    EXPECT_GE(portrait.pages, 1);
    // The pane shows those pages.
    PdfPreviewController *pane = view()->previewPane()->webPreview()->pdfPreview();
    EXPECT_TRUE(waitUntil([&] { return pane->isPDFMode() && pane->shownPageCount() == portrait.pages; }));
    EXPECT_GT(portrait.firstPage.height(), portrait.firstPage.width());
    ASSERT_TRUE(bar->orientationButton());

    // Taken before the click that starts the next generation; waiting from 0 would succeed at once
    // on the portrait pages.
    const int before = finished.count();
    bar->orientationButton()->click();
    EXPECT_EQ(model()->exportSettings().orientation, PageOrientation::landscape);
    ASSERT_TRUE(waitForPDF(before, finished));
    const PdfInfo landscape = readPdf(state()->previewPDFData());
    // Landscape has the same paper turned, so width and height trade places, within one point.
    EXPECT_NEAR(landscape.firstPage.width(), portrait.firstPage.height(), 1.0);
    EXPECT_NEAR(landscape.firstPage.height(), portrait.firstPage.width(), 1.0);

    // A type choice turns the PDF preview off and drops its pages.
    QMenu *types = bar->documentTypeMenu()->popup();
    types->actions().first()->trigger();
    EXPECT_FALSE(state()->showPDFPreview());
    EXPECT_TRUE(state()->previewPDFData().isEmpty());
    EXPECT_TRUE(model()->documentTypeOverridden());
}

TEST_F(PreviewPaneBarWindowTest, TypingWithThePDFPreviewOnRegeneratesOnceAfterThePause)
{
    QSignalSpy finished(view()->previewPDFGenerator(), &PreviewPDFGenerator::generationFinished);
    state()->setShowPDFPreview(true);
    ASSERT_TRUE(waitForPDF(0, finished));
    const int before = finished.count();
    QTest::keyClicks(view()->editor()->textView(), QStringLiteral(" More"));
    // The last key leaves the pause running, so no generation has been started for the new text
    // yet.
    EXPECT_TRUE(view()->previewPDFGenerator()->debouncer().isPending());
    ASSERT_TRUE(waitForPDF(before, finished));
    // Five keys were typed, yet the count rises by one, because they share a single pause.
    EXPECT_EQ(finished.count(), before + 1);
    EXPECT_FALSE(view()->previewPDFGenerator()->debouncer().isPending());
    EXPECT_FALSE(view()->previewPDFGenerator()->hasPendingRequest());
}

TEST_F(PreviewPaneBarWindowTest, ExportAsWordSavesAFile)
{
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("pages.docx"));
    // Answers the save request with a fixed path, so no file dialog opens. The path is captured by
    // value, as the chooser may be called after this statement.
    model()->exports().setSavePathChooser(
        [target](const DocumentExports::SaveRequest &, DocumentExports::SaveAnswer answer) { answer(target); });
    QMenu *menu = bar->exportMenu()->popup();
    QAction *word = nullptr;
    for (QAction *action : menu->actions())
        if (action->text() == QStringLiteral("Export as Word"))
            word = action;
    ASSERT_TRUE(word);
    word->trigger();
    // Both conditions matter: the file may already hold bytes while the export is still running. A
    // new QFileInfo on each poll avoids a remembered size, and a file not yet there counts as 0.
    EXPECT_TRUE(waitUntil([&] { return QFileInfo(target).size() > 0 && !model()->isExporting(); }, 60000));
}
