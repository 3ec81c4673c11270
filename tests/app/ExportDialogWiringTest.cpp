// The export dialog in the real composition: opened from the File menu of a
// document window, its pages drawn from the document, its layout choice the
// one the window's own PDF preview follows.
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorView.h"
#include "export_dialog/ExportDialogHost.h"
#include "export_dialog/ExportPageList.h"
#include "export_dialog/ExportPreviewPane.h"
#include "export_dialog/PDFExportPreviewSheet.h"
#include "export_dialog/PDFPageThumbnailView.h"
#include "export_dialog/PDFPreviewViewModel.h"
#include "export_dialog/PageZoomOverlay.h"
#include "preview/DocumentViewModel.h"
#include "preview/PdfPreviewController.h"
#include "preview/PreviewPaneView.h"
#include "window/PreviewPane.h"
#include "window/SharedWindowSettings.h"

#include "ShownDocumentWindow.h"
#include "TestSupport.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Printing goes through an off-screen web page: generous limits.
constexpr int printLimitMs = 60000;

// The item of the File menu titled `text`, if any.
QAction *fileItem(const ShownDocumentWindow &w, const QString &text)
{
    if (QMenu *file = w.menu(QStringLiteral("&File"))) {
        for (QAction *item : file->actions()) {
            if (item->text() == text)
                return item;
        }
    }
    return nullptr;
}

PDFPageThumbnailView *card(ExportPageList *list, int pageNumber)
{
    for (PDFPageThumbnailView *view : list->cards()) {
        if (view->options().pageNumber == pageNumber)
            return view;
    }
    return nullptr;
}

} // namespace

TEST(ExportDialogWiring, AThreePageDocumentShowsThreePagesZoomsOneAndSharesTheLayoutChoice)
{
    ShownDocumentWindow w;
    // Typed into the editor, as a user would.
    w.view->editor()->textView()->insertPlainText(
        QStringLiteral("# One\n\nFirst page.\n\n[pagebreak]\n\n# Two\n\nSecond page.\n\n[pagebreak]\n\n# Three\n"));
    ASSERT_TRUE(waitUntil([&] { return w.view->viewModel()->currentContent().contains(QStringLiteral("# Three")); }));

    QAction *exportItem = fileItem(w, QStringLiteral("Export..."));
    ASSERT_TRUE(exportItem);
    exportItem->trigger();
    auto *host = w.view->findChild<ExportDialogHost *>();
    ASSERT_TRUE(host);
    ASSERT_TRUE(waitUntil([&] { return host->sheet() && host->sheet()->isVisible(); }, printLimitMs));
    PDFExportPreviewSheet *sheet = host->sheet();
    PDFPreviewViewModel *model = sheet->model();
    ASSERT_TRUE(waitUntil([&] { return !model->isGenerating() && !model->thumbnails().isEmpty(); }, printLimitMs));
    ASSERT_FALSE(model->errorMessage()) << model->errorMessage()->toStdString();

    // Three cards, one per page.
    auto *pane = qobject_cast<ExportPreviewPane *>(sheet->previewPane());
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->content(), ExportPreviewPane::Content::pages);
    EXPECT_EQ(model->thumbnails().size(), 3);
    ASSERT_EQ(pane->pageList()->cards().size(), 3);
    for (PDFPageThumbnailView *view : pane->pageList()->cards())
        EXPECT_FALSE(view->options().isLoading);

    // The second card opens the zoom on page 2, sharp once it has loaded.
    auto *zoom = qobject_cast<PageZoomOverlay *>(sheet->pageOverlay());
    ASSERT_TRUE(zoom);
    PDFPageThumbnailView *second = card(pane->pageList(), 2);
    ASSERT_TRUE(second);
    QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
    EXPECT_TRUE(zoom->isVisible());
    EXPECT_EQ(zoom->pageLabel()->text(), QStringLiteral("Page 2 of 3"));
    ASSERT_TRUE(waitUntil([&] { return !zoom->isLoadingHighRes(); }, printLimitMs));
    ASSERT_TRUE(zoom->highResThumbnail());
    EXPECT_GT(zoom->highResThumbnail()->width(), model->thumbnails().at(1).width());
    QTest::keyClick(zoom, Qt::Key_Escape);
    EXPECT_FALSE(zoom->isVisible());
    EXPECT_TRUE(sheet->isVisible());

    // The layout chosen in the dialog is the window's: its PDF preview
    // shows the grid.
    ASSERT_FALSE(w.view->sharedSettings()->pdfPreviewGridLayout());
    pane->layoutToggle()->click();
    EXPECT_TRUE(pane->pageList()->isGridLayout());
    EXPECT_TRUE(w.view->sharedSettings()->pdfPreviewGridLayout());
    w.view->state()->setPreviewPDFData(*model->cachedPDFData());
    w.view->state()->setShowPDFPreview(true);
    PdfPreviewController *windowPdf = w.view->previewPane()->webPreview()->pdfPreview();
    ASSERT_TRUE(waitUntil([&] { return windowPdf->isPDFMode(); }));
    EXPECT_TRUE(windowPdf->pdfGridLayout());
    pane->layoutToggle()->click();
    EXPECT_FALSE(windowPdf->pdfGridLayout());

    // Escape with no zoom shown closes the dialog and lowers the window's flag.
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !w.view->viewModel()->showPDFPreviewSheet(); }));
}
