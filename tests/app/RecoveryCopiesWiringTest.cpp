/*
 * Runs a real AppDelegate against a recovery folder inside a temporary directory and checks both
 * directions: untitled text going out to copies, and a dead run's copies coming back as windows.
 * The first test drives typing and autosave while the folder cannot be made, then again once it
 * can, reading the outcome from the window's notices and from disk. The second lays out the folder
 * before launch and looks at what opens. Both clear the unsaved flag before deleting their
 * windows.
 */
#include "app/AppDelegate.h"
#include "app/DocumentWindow.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorView.h"
#include "platform/UserDefaults.h"
#include "window/DocumentAutoSave.h"
#include "window/MainWindowView.h"
#include "window/NoticeViews.h"
#include "window/WindowNotices.h"
#include "window/WindowState.h"

#include "FileBytes.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Searches below the root at any depth, so the tests need not know how a run names its own folder.
// A root that does not exist gives an empty list, which lets callers poll before the first copy is
// written.
QStringList recoveryCopies(const QString &root)
{
    QStringList copies;
    QDirIterator found(root, {QStringLiteral("*.md")}, QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext())
        copies.append(found.next());
    return copies;
}

// Moves the cursor to the end first, so a second call appends: "A draft" and then ", kept" leave
// "A draft, kept".
void type(MainWindowView &view, const QString &keys)
{
    HighlightingTextView *text = view.editor()->textView();
    text->setFocus();
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, keys);
}

} // namespace

// The data folder cannot be written (here a file stands where a folder
// should be): the window says once that the untitled text is not kept safe
// and why; once the folder can be made, the next edit keeps the text and
// the notice goes.
TEST(RecoveryCopiesWiringTest, AnUntitledTextIsToldWhenItCannotBeKeptAndKeptOnceItCan)
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("data"));
    ASSERT_TRUE(putFileBytes(blocker, "not a folder"));
    // A path below a plain file: making this folder fails until the file is removed, with the
    // system reason "Not a directory" expected in the banner.
    const QString root = blocker + QStringLiteral("/Recovery");
    UserDefaults defaults{dir.filePath(QStringLiteral("s.ini"))};
    AppDelegate delegate{defaults, nullptr, root};
    MainWindowView *view = delegate.openUntitled();
    DocumentWindow *window = delegate.windows().value(0);
    ASSERT_TRUE(view && window);
    window->show();
    ASSERT_TRUE(waitUntil([&] { return view->editorCoordinator() != nullptr; }));
    WindowNotices *notices = view->notices();

    type(*view, QStringLiteral("A draft"));
    view->autoSave()->saveSoon();
    ASSERT_TRUE(waitUntil([&] { return notices->saveProblemBanner() != nullptr; }));
    const QString told = notices->saveProblemBanner()->message();
    EXPECT_TRUE(told.contains(QStringLiteral("not kept safe"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Not a directory"))) << told.toStdString();

    // Only the obstacle is removed; the folder itself is left for the program to make on its next
    // save.
    ASSERT_TRUE(QFile::remove(blocker));
    type(*view, QStringLiteral(", kept"));
    view->autoSave()->saveSoon();
    ASSERT_TRUE(waitUntil([&] { return recoveryCopies(root).size() == 1; }, 10000));
    // Waited for apart from the file's existence, since a file can be listed before its bytes are
    // complete. value(0) yields an empty path if the list is empty at that moment.
    EXPECT_TRUE(waitUntil([&] { return bytesOfFile(recoveryCopies(root).value(0)) == QByteArray("A draft, kept"); }));
    EXPECT_TRUE(waitUntil([&] { return notices->saveProblemBanner() == nullptr; }));

    view->state()->setHasUnsavedChanges(false);
    delete window;
}

// A dead run's folder is read for its copies only: a link planted there
// among them (to any file) is not opened, a copy beside it is.
TEST(RecoveryCopiesWiringTest, OnlyRegularFilesOfADeadRunComeBack)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("Recovery"));
    const QString deadRun = root + QStringLiteral("/dead-run");
    ASSERT_TRUE(QDir().mkpath(deadRun));
    ASSERT_TRUE(putFileBytes(deadRun + QStringLiteral("/copy.md"), "A draft"));
    const QString secret = dir.filePath(QStringLiteral("secret.txt"));
    ASSERT_TRUE(putFileBytes(secret, "someone else's file"));
    // The link's name ends in .md like a real copy, so its name alone cannot rule it out.
    ASSERT_TRUE(QFile::link(secret, deadRun + QStringLiteral("/link.md")));

    UserDefaults defaults{dir.filePath(QStringLiteral("s.ini"))};
    AppDelegate delegate{defaults, nullptr, root};
    delegate.finishLaunching({});
    // One window holding one view proves the link opened neither as a second window nor as a
    // second tab.
    ASSERT_EQ(delegate.windows().size(), 1);
    const QList<MainWindowView *> views = delegate.windows().constFirst()->views();
    ASSERT_EQ(views.size(), 1);
    EXPECT_EQ(views.constFirst()->text(), QStringLiteral("A draft"));
    EXPECT_EQ(bytesOfFile(secret), QByteArray("someone else's file"));
    EXPECT_TRUE(views.constFirst()->state()->vaultNotification().value_or(QString()).startsWith(
        QStringLiteral("Recovered unsaved text")));

    for (MainWindowView *view : views)
        view->state()->setHasUnsavedChanges(false);
    qDeleteAll(delegate.windows());
}
