/*
 * Opens an HTML page in a window, sends the request a wikilink makes from that page's preview, and
 * examines the view that is current afterwards. The views are compared by pointer, so loading the
 * note into the page's own view would fail.
 */
#include "app/DocumentWindow.h"

#include "document/DocumentType.h"
#include "preview/DocumentViewModel.h"
#include "preview/PreviewPaneView.h"
#include "preview/WikilinkNavigator.h"
#include "window/MainWindowView.h"
#include "window/WindowState.h"

#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // A short write counts as failure. The file closes as it goes out of scope, so its content is
    // flushed before the caller opens it.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

TEST(DocumentWindowTest, AWikilinkOpensTheNoteAsADocumentOfItsOwn)
{
    // Declared before the window and so destroyed after it: the files outlast the views showing
    // them.
    QTemporaryDir folder;
    const QString page = folder.filePath(QStringLiteral("page.html"));
    const QString note = folder.filePath(QStringLiteral("Other Note.md"));
    ASSERT_TRUE(writeFile(page, "<!doctype html><html><body>page</body></html>"));
    ASSERT_TRUE(writeFile(note, "# Other Note\n"));

    DocumentWindow window;
    ASSERT_TRUE(window.openFile(page));
    window.show();
    MainWindowView *first = window.currentView();
    EXPECT_EQ(first->viewModel()->documentType(), DocumentType::html);

    Q_EMIT first->preview()->wikilinks()->openFileRequested(QUrl::fromLocalFile(note));
    // Read with no wait: the new view must be current by the time the signal's emission returns.
    MainWindowView *second = window.currentView();
    ASSERT_NE(second, first);
    EXPECT_EQ(second->filePath(), note);
    EXPECT_EQ(second->text(), QStringLiteral("# Other Note\n"));
    EXPECT_FALSE(second->state()->hasUnsavedChanges());
    // The note is Markdown, whatever the page before it was.
    EXPECT_EQ(second->viewModel()->documentType(), DocumentType::markdown);
    // Rendering may finish later, so this is waited for, unlike the path and text above.
    EXPECT_TRUE(waitUntil([&] { return second->viewModel()->renderedHTML().contains(QStringLiteral("Other Note")); }));
    EXPECT_TRUE(second->viewModel()->renderedHTMLIsProgramPage());
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Other Note")));
}
