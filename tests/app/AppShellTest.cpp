/*
 * Runs the application shell from launch to quit: reading documents, restoring and recording the
 * session, placing windows, moving tabs and handing files to an instance already running. Most
 * tests go through Shell, whose delegate reads its store in finishLaunching and writes the session
 * back in saveOpenDocumentState. A restart is played by building a second delegate on the first
 * one's settings file. Window activation, geometry and socket traffic arrive through the event
 * loop, so tests wait for them before going on. The single-instance tests use real local sockets
 * under names made from the process id.
 */
#include "app/AppCommands.h"
#include "app/AppDelegate.h"
#include "app/DocumentController.h"
#include "app/DocumentWindow.h"
#include "app/DocumentWindowFrame.h"
#include "app/SingleInstance.h"

#include "document/DocumentType.h"
#include "document/SaveNotificationDebouncer.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/UserDefaults.h"
#include "preview/DocumentViewModel.h"
#include "preview/PreviewPaneView.h"
#include "preview/RecentDocuments.h"
#include "preview/WikilinkNavigator.h"
#include "window/MainWindowView.h"
#include "window/SideColumnController.h"
#include "window/SidebarStateRelay.h"
#include "window/UserGuide.h"
#include "window/WindowActions.h"
#include "window/WindowState.h"

#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Replaces whatever the file held and reports success when the full content was accepted. The
// parent folder must exist already. The file is closed when the function returns, so callers can
// read it at once.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A delegate over a store of its own; errors are collected, not shown.
struct Shell
{
    QTemporaryDir dir;
    // Built on a file inside dir and handed to the delegate by reference, so the three members
    // must stay in this order: the folder outlives the store, and the store outlives the delegate.
    std::unique_ptr<UserDefaults> defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("s.ini")));
    std::unique_ptr<AppDelegate> delegate = std::make_unique<AppDelegate>(*defaults);
    QStringList errors;

    Shell()
    {
        // The handler is given to this one delegate. A test that puts another delegate in its
        // place, as the restart tests do, no longer collects errors in the list.
        delegate->setErrorHandler([this](const QString &message, const QString &reason) {
            errors.append(message + QLatin1Char(' ') + reason);
        });
    }
    ~Shell()
    {
        // Nothing is unsaved in these tests; the windows go without questions.
        for (DocumentWindow *window : delegate->windows()) {
            for (MainWindowView *view : window->views())
                view->state()->setHasUnsavedChanges(false);
            delete window;
        }
    }
    QString file(const QString &name, const QByteArray &content)
    {
        // A failed write is recorded as a test failure, yet the path is still returned, because an
        // ASSERT cannot be used in a function that returns a value.
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeFile(path, content));
        return path;
    }
    // Paths come in the order of the delegate's document list. An untitled document contributes an
    // empty string, so the length of the result is the number of open documents.
    QStringList openPaths() const
    {
        QStringList paths;
        for (MainWindowView *view : delegate->documents().documents())
            paths.append(view->filePath());
        return paths;
    }
};

} // namespace

TEST(DocumentControllerTest, OpenErrorsNameTheFileAndTheCause)
{
    QTemporaryDir dir;
    // The folder carries a Markdown suffix so that it is refused for being a folder and not for
    // its name.
    const QString folder = dir.filePath(QStringLiteral("folder.md"));
    QDir().mkpath(folder);
    const QString binary = dir.filePath(QStringLiteral("bad.md"));
    // The bytes 0xFF and 0xFE occur nowhere in valid UTF-8. The length of 5 covers "ok ", which is
    // three bytes, and these two.
    ASSERT_TRUE(writeFile(binary, QByteArray("ok \xff\xfe", 5)));
    // A name that is not UTF-8 ("caf\xE9.md"), as it reaches the program.
    const QByteArray latin1Name = QFile::encodeName(dir.path()) + "/caf\xe9.md";
    // The system call takes the raw bytes of the name; going through a QString could not be relied
    // on to keep the lone 0xE9. O_EXCL makes the call fail if the file is there already.
    const int fd = ::open(latin1Name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // The temporary folder cannot remove a name it cannot decode.
    const auto removeLatin1Name = qScopeGuard([&] { ::unlink(latin1Name.constData()); });
    const struct
    {
        QString path;
        QString reason;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing.md")), QStringLiteral("The file doesn’t exist.")},
        {folder, QStringLiteral("It is not a regular file.")},
        {binary, QStringLiteral("It is not valid UTF-8 text.")},
        {QFile::decodeName(latin1Name),
         QStringLiteral("Its name is not valid UTF-8 and cannot be represented here. Rename the file to open it.")},
    };
    for (const auto &row : cases) {
        // The result is a variant of a document or an error. The alternative is tested fatally
        // before std::get, which would throw if a document had been read.
        auto read = DocumentController::readDocument(row.path);
        ASSERT_TRUE(std::holds_alternative<DocumentOpenError>(read)) << row.path.toStdString();
        const auto &error = std::get<DocumentOpenError>(read);
        EXPECT_EQ(error.reason, row.reason);
        // The message names the file without its folder, while the cause stays in a separate
        // field.
        EXPECT_EQ(error.message(),
                  QStringLiteral("The document “%1” could not be opened.").arg(QFileInfo(row.path).fileName()));
    }
}

TEST(DocumentControllerTest, AnOpenDocumentIsOnlyActivatedAndSaveAsIsRecent)
{
    Shell shell;
    const QString a = shell.file(QStringLiteral("a.md"), "# A\n");
    const QList<MainWindowView *> first = shell.delegate->openFiles({a});
    ASSERT_EQ(first.size(), 1);
    const QList<MainWindowView *> again = shell.delegate->openFiles({a});
    ASSERT_EQ(again.size(), 1);
    // The same view must come back, compared by pointer: a second view of one file would let two
    // sets of edits compete for it.
    EXPECT_EQ(again.first(), first.first());
    EXPECT_EQ(shell.delegate->documents().documents().size(), 1);

    const QString b = shell.dir.filePath(QStringLiteral("b.md"));
    // Saving under a new name moves the open document to that path. The recent list must then
    // start with it, and a lookup by the new path must find the same view.
    ASSERT_TRUE(first.first()->saveTo(b));
    EXPECT_EQ(RecentDocuments(*shell.defaults).paths().value(0), b);
    EXPECT_EQ(shell.delegate->documents().documentForPath(b), first.first());
}

TEST(AppShellTest, LaunchOpensFilesElseTheLastSessionElseOneUntitled)
{
    {
        SCOPED_TRACE("files given");
        Shell shell;
        const QString a = shell.file(QStringLiteral("a.md"), "a");
        const QString b = shell.file(QStringLiteral("b.md"), "b");
        // The saved list names b on purpose: files given at launch must win over it, so b must not
        // open.
        shell.defaults->setValue(AppDelegate::savedOpenDocumentPathsKey, QStringList{b});
        shell.delegate->finishLaunching({a});
        EXPECT_EQ(shell.openPaths(), QStringList{a});
        EXPECT_EQ(shell.delegate->windows().size(), 1);
    }
    {
        SCOPED_TRACE("saved list with a deleted file");
        Shell shell;
        const QString a = shell.file(QStringLiteral("a.md"), "a");
        const QString b = shell.file(QStringLiteral("b.md"), "b");
        // The deleted file stands between two existing ones, which shows that it is skipped
        // without ending the restore and that the remaining order is kept.
        shell.defaults->setValue(AppDelegate::savedOpenDocumentPathsKey,
                                 QStringList{a, shell.dir.filePath(QStringLiteral("gone.md")), b});
        shell.delegate->finishLaunching({});
        EXPECT_EQ(shell.openPaths(), (QStringList{a, b}));
        // The record is used up by the launch. It is written anew by saveOpenDocumentState.
        EXPECT_FALSE(shell.defaults->contains(AppDelegate::savedOpenDocumentPathsKey));
        // One window holds both as tabs; no untitled document.
        ASSERT_EQ(shell.delegate->windows().size(), 1);
        EXPECT_EQ(shell.delegate->windows().first()->tabCount(), 2);
        EXPECT_TRUE(shell.delegate->windows().first()->isTabBarShown());
    }
    {
        SCOPED_TRACE("nothing saved");
        Shell shell;
        shell.delegate->finishLaunching({});
        ASSERT_EQ(shell.delegate->documents().documents().size(), 1);
        // One document with an empty path is the untitled one. A single tab needs no tab bar,
        // unlike the two restored tabs above.
        EXPECT_TRUE(shell.openPaths().first().isEmpty());
        EXPECT_FALSE(shell.delegate->windows().first()->isTabBarShown());
    }
}

TEST(AppShellTest, RestoredDocumentsComeBackWithTheirWindowSettings)
{
    Shell shell;
    const QString a = shell.file(QStringLiteral("a.md"), "a");
    shell.delegate->openFiles({a}).first()->state()->setViewMode(ViewMode::previewOnly);
    shell.delegate->saveOpenDocumentState();
    Shell next;
    // The second shell reads the first one's settings file, which is what a new start of the
    // program finds. The view mode is not the default, so it can have come from nowhere but the
    // record.
    next.defaults = std::make_unique<UserDefaults>(shell.dir.filePath(QStringLiteral("s.ini")));
    next.delegate = std::make_unique<AppDelegate>(*next.defaults);
    next.delegate->finishLaunching({});
    ASSERT_EQ(next.delegate->documents().documents().size(), 1);
    EXPECT_EQ(next.delegate->documents().documents().first()->state()->viewMode(), ViewMode::previewOnly);
}

TEST(AppShellTest, TheRecordSkipsUntitledAndStoresAnEmptyList)
{
    Shell shell;
    const QString a = shell.file(QStringLiteral("a.md"), "a");
    shell.delegate->openUntitled();
    MainWindowView *saved = shell.delegate->openFiles({a}).first();
    shell.delegate->saveOpenDocumentState();
    // The untitled document is open too but has no path to restore, so the list holds just the
    // saved one.
    EXPECT_EQ(shell.defaults->stringListValue(AppDelegate::savedOpenDocumentPathsKey), QStringList{a});
    EXPECT_EQ(shell.defaults->stringValue(AppDelegate::lastActiveDocumentPathKey), a);

    // The user closes the saved document: it must not come back.
    auto *window = qobject_cast<DocumentWindow *>(saved->window());
    ASSERT_TRUE(window->closeDocument(saved));
    // Finishes the deferred deletion of the closed view before the session is recorded again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell.delegate->saveOpenDocumentState();
    // The key must be present with an empty list. Checking the value alone would not tell this
    // from a record that was not written.
    EXPECT_TRUE(shell.defaults->contains(AppDelegate::savedOpenDocumentPathsKey));
    EXPECT_TRUE(shell.defaults->stringListValue(AppDelegate::savedOpenDocumentPathsKey).isEmpty());
}

namespace {

// Another start of the program with the settings in `ini`.
std::unique_ptr<Shell> nextStart(const QString &ini)
{
    auto next = std::make_unique<Shell>();
    // The delegate holds a reference to the store, so it is dropped before the store is replaced.
    // The new pair is then built in the usual order.
    next->delegate.reset();
    next->defaults = std::make_unique<UserDefaults>(ini);
    next->delegate = std::make_unique<AppDelegate>(*next->defaults);
    next->delegate->finishLaunching({});
    EXPECT_EQ(next->delegate->windows().size(), 1);
    return next;
}

} // namespace

// The user moves and resizes the window and quits: the next start's first
// window comes up where it was left, at its size; later windows of that
// start do not pile up on it.
TEST(AppShellTest, TheNextStartsFirstWindowStandsWhereTheLastWasLeft)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Offsets and size are chosen so that the window differs from a default one and still fits. On
    // an available area of 1280 by 800 at the origin this gives 1000 by 700 at (37, 64); on 1024
    // by 768 it gives 944 by 678, ending at 981 and 742.
    const QRect placed(area.left() + 37, area.top() + 64, qMin(1000, area.width() - 80), qMin(700, area.height() - 90));
    Shell shell;
    shell.delegate->finishLaunching({});
    DocumentWindow *window = shell.delegate->windows().constFirst();
    window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
    EXPECT_EQ(window->size(), QSize(DocumentWindow::defaultWidth, DocumentWindow::defaultHeight));
    window->setGeometry(placed);
    // The window system may apply the geometry later. Quitting before that would record the old
    // place.
    ASSERT_TRUE(waitUntil([&] { return window->geometry() == placed; }));
    // Quits by the shortcut, so the place has to be recorded on the ordinary way out; the test
    // does not save it itself.
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return shell.delegate->windows().isEmpty(); }));

    const QString ini = shell.dir.filePath(QStringLiteral("s.ini"));
    std::unique_ptr<Shell> next = nextStart(ini);
    DocumentWindow *first = next->delegate->windows().constFirst();
    ASSERT_TRUE(waitUntil([&] { return first->isVisible(); }));
    EXPECT_EQ(first->geometry(), placed);
    EXPECT_FALSE(first->isMaximized());
    // A tab moved out to a window of its own is a window of the start's own.
    next->delegate->moveTabToNewWindow(next->delegate->openNewTab());
    ASSERT_EQ(next->delegate->windows().size(), 2);
    EXPECT_EQ(next->delegate->windows().constLast()->size(),
              QSize(DocumentWindow::defaultWidth, DocumentWindow::defaultHeight));

    // Moved a little and then maximised, it comes back maximised, and goes
    // back to where it was moved to.
    first->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return first->isActiveWindow(); }));
    const QRect moved = placed.translated(20, 10);
    first->setGeometry(moved);
    // Waits until the move itself is in the store before the window is maximised, since the place
    // to return to must be the moved one and not that of the full-screen size.
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<DocumentWindowFrame::Recorded> kept = DocumentWindowFrame::read(*next->defaults);
        return kept && kept->place.client == moved;
    }));
    first->showMaximized();
    ASSERT_TRUE(waitUntil([&] { return first->isMaximized(); }));
    next->delegate->saveOpenDocumentState();
    std::unique_ptr<Shell> third = nextStart(ini);
    DocumentWindow *maximized = third->delegate->windows().constFirst();
    EXPECT_TRUE(waitUntil([&] { return maximized->isMaximized(); }));
    // The normal geometry is what the window returns to when it is no longer maximised, so the
    // record must carry both the state and the place.
    EXPECT_EQ(maximized->normalGeometry(), moved);
}

// Whatever the settings hold, the first window comes up on the screen with
// a size it can be used at.
TEST(AppShellTest, AKeptWindowPlaceThatCannotServeGivesAWindowOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize defaultSize(DocumentWindow::defaultWidth, DocumentWindow::defaultHeight);
    // Rows differ in how much of the stored value survives. Broken JSON, missing or unusable
    // numbers and an implausible frame discard it, giving the default size. In the row past the
    // coordinates' end, 2147483100 + 600 is 2147483700, more than the largest 32-bit int,
    // 2147483647. At x = 2000000000 the sum still fits, so 600 by 400 is kept and just the
    // position is corrected.
    const struct
    {
        const char *name;
        // A frame is judged by its margins round the client. In the one-sided row the frame runs
        // from y = 70 to 1100 and the client from 100 to 800, so 30 are left above and 300 below,
        // and the value is discarded. A frame that does not enclose its client at all costs
        // nothing: the client's size is still used.
        QByteArray stored;
        QSize size; // empty: within the screen
    } cases[] = {
        {"not JSON", "{\"client\":", defaultSize},
        {"no client", "{\"frame\":{\"x\":0,\"y\":0,\"width\":600,\"height\":400}}", defaultSize},
        {"empty size", "{\"client\":{\"x\":10,\"y\":10,\"width\":0,\"height\":400}}", defaultSize},
        {"negative size", "{\"client\":{\"x\":10,\"y\":10,\"width\":-600,\"height\":400}}", defaultSize},
        {"a fraction", "{\"client\":{\"x\":10,\"y\":10,\"width\":600.5,\"height\":400}}", defaultSize},
        {"text for a number", "{\"client\":{\"x\":\"a\",\"y\":10,\"width\":600,\"height\":400}}", defaultSize},
        {"past the coordinates' end", "{\"client\":{\"x\":2147483100,\"y\":10,\"width\":600,\"height\":400}}",
         defaultSize},
        {"beyond any screen", "{\"client\":{\"x\":2000000000,\"y\":-2000000000,\"width\":600,\"height\":400}}",
         {600, 400}},
        {"larger than any screen", "{\"client\":{\"x\":0,\"y\":0,\"width\":2000000000,\"height\":2000000000}}",
         {}},
        {"a frame far larger than its client",
         "{\"frame\":{\"x\":-1000000,\"y\":-1000000,\"width\":2000000,\"height\":2000000},"
         "\"client\":{\"x\":100,\"y\":100,\"width\":1000,\"height\":700}}",
         defaultSize},
        {"a frame wider than a title bar and borders on one side",
         "{\"frame\":{\"x\":100,\"y\":70,\"width\":1000,\"height\":1030},"
         "\"client\":{\"x\":100,\"y\":100,\"width\":1000,\"height\":700}}",
         defaultSize},
        {"a frame that is not round its client",
         "{\"frame\":{\"x\":0,\"y\":0,\"width\":10,\"height\":10},"
         "\"client\":{\"x\":-900,\"y\":-900,\"width\":600,\"height\":400}}",
         {600, 400}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Shell shell;
        // Written before finishLaunching, because the launch is what reads the stored place.
        shell.defaults->setValue(DocumentWindowFrame::storeKey, QString::fromUtf8(c.stored));
        shell.delegate->finishLaunching({});
        DocumentWindow *window = shell.delegate->windows().constFirst();
        ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
        // An empty size, as a default QSize is, marks the row with the oversized window. Its exact
        // result depends on the screen, so it is checked against limits: no larger than the
        // available area and at least 300 each way.
        if (c.size.isEmpty()) {
            EXPECT_LE(window->width(), area.width());
            EXPECT_LE(window->height(), area.height());
            EXPECT_GE(window->width(), 300);
            EXPECT_GE(window->height(), 300);
        } else {
            EXPECT_EQ(window->size(), c.size);
        }
        // Rows that fall back to the default size are done here; the position checks below are for
        // windows that took something from the stored value.
        if (c.size == defaultSize)
            continue;
        // Its title bar on the screen, and the window within it.
        EXPECT_GE(window->frameGeometry().top(), area.top());
        // QRect's right and bottom are the last pixels inside, left + width - 1, for the window as
        // for the area. Comparing them with "at most" therefore allows a window that exactly
        // touches the edge.
        EXPECT_TRUE(area.intersects(window->geometry()));
        EXPECT_GE(window->geometry().left(), area.left());
        EXPECT_LE(window->geometry().right(), area.right());
        EXPECT_LE(window->geometry().bottom(), area.bottom());
    }
}

TEST(AppShellTest, TheGuideOpenedAsHelpIsNotPartOfTheSession)
{
    // Either guide would come back from the record as a plain file under its
    // file's name: the installed one (Help) and a vault's copy the welcome
    // page opens under the guide's name.
    Shell shell;
    // The installed guide must be found, or opening it as help would prove nothing.
    ASSERT_FALSE(UserGuide::path().isEmpty());
    const QString note = shell.file(QStringLiteral("note.md"), "note");
    const QString vaultCopy = shell.file(QStringLiteral("tallowPress Guide.md"), "# Guide");
    shell.delegate->openFiles({note});
    // The copy lies in the same folder as the note, so it cannot be told apart by comparing with
    // the installed guide's path. It is opened under the guide's display name.
    shell.delegate->openFile(vaultCopy, UserGuide::displayName);
    shell.delegate->commands().openUserGuide();
    // Shows that both guides really are open, so that their absence from the record below is a
    // choice and not a failed opening.
    ASSERT_EQ(shell.delegate->documents().documents().size(), 3);
    shell.delegate->saveOpenDocumentState();
    EXPECT_EQ(shell.defaults->stringListValue(AppDelegate::savedOpenDocumentPathsKey), QStringList{note});
    EXPECT_NE(shell.defaults->stringValue(AppDelegate::lastActiveDocumentPathKey), UserGuide::path());
}

TEST(AppShellTest, CommandsGoToTheActiveTabOfTheKeyWindowOnly)
{
    Shell shell;
    MainWindowView *first = shell.delegate->openUntitled();
    MainWindowView *second = shell.delegate->openNewTab();
    DocumentWindow *window = shell.delegate->windows().first();
    ASSERT_EQ(window->tabCount(), 2);
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
    // The tab opened last is the current one, so its actions are the ones registered. Switching
    // tabs below must move the registration without another activation of the window.
    EXPECT_EQ(KeyWindowActions::instance().current(), second->windowActions());
    window->tabs()->setCurrentWidget(first);
    ASSERT_NE(first->windowActions(), nullptr);
    EXPECT_EQ(KeyWindowActions::instance().current(), first->windowActions());
    // Just the current tab may receive the command; the other keeps the split mode it started
    // with.
    WindowActions::dispatch([](WindowActions &actions) { actions.setViewMode(ViewMode::editorOnly); });
    EXPECT_EQ(first->state()->viewMode(), ViewMode::editorOnly);
    EXPECT_EQ(second->state()->viewMode(), ViewMode::split);

    // With the settings window active, no document window is key.
    shell.delegate->showSettings();
    QWidget *settings = QApplication::topLevelWidgets().last();
    // The settings window is found among the top-level widgets by its title. The last widget is
    // merely a starting value, so that the pointer is not null if no title matches.
    for (QWidget *candidate : QApplication::topLevelWidgets()) {
        if (candidate->windowTitle() == QStringLiteral("Settings"))
            settings = candidate;
    }
    settings->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return settings->isActiveWindow(); }));
    EXPECT_EQ(KeyWindowActions::instance().current(), nullptr);
    // With no key document window a dispatched command must be dropped: it is neither run on the
    // last active tab nor kept for later.
    int calls = 0;
    WindowActions::dispatch([&](WindowActions &) { ++calls; });
    EXPECT_EQ(calls, 0);
    settings->close();
}

TEST(AppShellTest, NewTabPostsTheSidebarCaptureFirst)
{
    Shell shell;
    shell.delegate->openUntitled();
    QObject context;
    // Starts at -1, so a notification that is not sent cannot be mistaken for one that saw no
    // documents.
    int documentsAtCapture = -1;
    NotificationCenter::defaultCenter().observe(Notifications::captureFocusedWindowSidebarState, &context,
                                                [&](const QVariant &) {
                                                    documentsAtCapture = shell.delegate->documents().documents().size();
                                                });
    shell.delegate->openNewTab();
    // One document at the time of the capture means that the new tab did not exist yet. Captured
    // later, the state could be that of the new tab and not of its opener.
    EXPECT_EQ(documentsAtCapture, 1);
    EXPECT_EQ(shell.delegate->documents().documents().size(), 2);
}

TEST(AppShellTest, ANewTabShowsTheVaultItsOpenerShowed)
{
    Shell shell;
    MainWindowView *first = shell.delegate->openUntitled();
    DocumentWindow *window = shell.delegate->windows().first();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow() && first->windowActions(); }));
    // Hiding the column first gives the toggle a known start, so it shows the vault whatever the
    // settings held.
    first->sideColumn()->hideSideColumn();
    first->sideColumn()->toggleVault();

    MainWindowView *second = shell.delegate->openNewTab();
    ASSERT_TRUE(waitUntil([&] { return second->isVisible() && second->state()->showSidebar(); }));
    EXPECT_EQ(second->state()->activeSidebarTabRaw(), QStringLiteral("files"));
    // The state handed to the new tab must be taken by it. Left pending, it could be applied to a
    // tab opened later.
    EXPECT_FALSE(SidebarStateRelay::pendingState().has_value());
}

TEST(AppShellTest, TabsMoveToANewWindowAndMergeBack)
{
    Shell shell;
    shell.delegate->openUntitled();
    MainWindowView *second = shell.delegate->openNewTab();
    DocumentWindow *window = shell.delegate->windows().first();
    shell.delegate->moveTabToNewWindow(second);
    ASSERT_EQ(shell.delegate->windows().size(), 2);
    EXPECT_EQ(window->tabCount(), 1);
    shell.delegate->mergeAllWindows(window);
    // The window emptied by the merge may be deleted later through the event loop, so this is run
    // before the windows are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->tabCount(), 2);
    EXPECT_EQ(shell.delegate->windows().size(), 1);
}

TEST(AppShellTest, MergedTabsKeepTheOrderTheyHadInTheirWindow)
{
    Shell shell;
    MainWindowView *a = shell.delegate->openUntitled();
    MainWindowView *b = shell.delegate->openNewTab();
    MainWindowView *c = shell.delegate->openNewTab();
    MainWindowView *d = shell.delegate->openNewTab();
    DocumentWindow *first = shell.delegate->windows().first();
    shell.delegate->moveTabToNewWindow(b);
    DocumentWindow *second = shell.delegate->windows().last();
    // The two tabs are moved by hand into the window that b already has, since moveTabToNewWindow
    // would give each its own. The order there is then b, c, d.
    for (MainWindowView *view : {c, d}) {
        first->takeDocument(view);
        second->addDocument(view, true);
    }
    ASSERT_EQ(second->views(), (QList<MainWindowView *>{b, c, d}));

    shell.delegate->mergeAllWindows(first);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The merged tabs follow the one already there, in their own order. Taking them from the far
    // end would give a, d, c, b.
    EXPECT_EQ(first->views(), (QList<MainWindowView *>{a, b, c, d}));
    EXPECT_EQ(shell.delegate->windows().size(), 1);
}

TEST(AppShellTest, AWikilinkOpensTheNoteAsATabOfItsOwn)
{
    Shell shell;
    const QString page = shell.file(QStringLiteral("page.html"), "<!doctype html><html><body>page</body></html>");
    const QString note = shell.file(QStringLiteral("Other Note.md"), "# Other Note\n");
    MainWindowView *first = shell.delegate->openFiles({page}).first();
    EXPECT_EQ(first->viewModel()->documentType(), DocumentType::html);
    // Sends the signal that a click on a wikilink in the preview leads to, so the test does not
    // depend on the page being loaded.
    Q_EMIT first->preview()->wikilinks()->openFileRequested(QUrl::fromLocalFile(note));
    MainWindowView *second = shell.delegate->documents().documentForPath(note);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->text(), QStringLiteral("# Other Note\n"));
    // The note is Markdown, whatever the page before it was.
    EXPECT_EQ(second->viewModel()->documentType(), DocumentType::markdown);
    EXPECT_TRUE(waitUntil([&] { return second->viewModel()->renderedHTML().contains(QStringLiteral("Other Note")); }));
}

TEST(SingleInstanceTest, ASecondLaunchHandsItsFilesOver)
{
    // The process id keeps test runs at the same time, and a running copy of the program, from
    // meeting on one socket.
    const QString name = QStringLiteral("tallowpress-test-%1").arg(QCoreApplication::applicationPid());
    SingleInstance primary(name);
    ASSERT_TRUE(primary.becomePrimary({}));
    QSignalSpy received(&primary, &SingleInstance::filesReceived);

    SingleInstance second(name);
    // False means that another instance is listening and has been sent the files, so this launch
    // should end.
    EXPECT_FALSE(second.becomePrimary({QStringLiteral("/tmp/a.md"), QStringLiteral("relative.md")}));
    ASSERT_TRUE(waitUntil([&] { return received.count() == 1; }));
    const QStringList paths = received.at(0).at(0).toStringList();
    EXPECT_EQ(paths.value(0), QStringLiteral("/tmp/a.md"));
    // A relative path is made absolute on the sending side, because the receiving process may have
    // another working directory.
    EXPECT_EQ(paths.value(1), QDir::current().absoluteFilePath(QStringLiteral("relative.md")));

    // Anything that is not a list of absolute paths is ignored.
    for (const QByteArray message : {QByteArray("not json"), QByteArray("{\"a\":1}"), QByteArray("[\"rel.md\"]"),
                                     QByteArray("[1]")}) {
        EXPECT_EQ(SingleInstance::parseMessage(message), std::nullopt) << message.constData();
        QLocalSocket socket;
        socket.connectToServer(name);
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(message);
        socket.waitForBytesWritten(5000);
        socket.disconnectFromServer();
    }
    // Something that must not happen cannot be awaited, so the event loop gets 300 ms in which a
    // wrongly accepted message would raise the count above 1.
    QElapsedTimer settle;
    settle.start();
    waitUntil([&] { return settle.elapsed() > 300; });
    EXPECT_EQ(received.count(), 1);
}

TEST(SingleInstanceTest, AStaleSocketIsTakenOver)
{
    const QString name = QStringLiteral("tallowpress-stale-%1").arg(QCoreApplication::applicationPid());
    // What a crashed instance leaves: the socket's file, with nobody listening.
    const QString socketFile = QDir::temp().filePath(name);
    ASSERT_TRUE(writeFile(socketFile, ""));
    SingleInstance instance(name);
    EXPECT_TRUE(instance.becomePrimary({}));
    // A second instance must find the first one listening, which shows that the name was taken
    // over and not merely freed.
    SingleInstance second(name);
    EXPECT_FALSE(second.becomePrimary({}));
}

TEST(SaveNotificationTest, TheSavedPathsTravelWithTheNotification)
{
    QTemporaryDir dir;
    QStringList carried;
    QObject context;
    NotificationCenter::defaultCenter().observe(Notifications::documentDidSave, &context,
                                                [&](const QVariant &object) { carried = object.toStringList(); });
    MainWindowView view({}, WindowSettings{});
    const QString path = dir.filePath(QStringLiteral("saved.md"));
    ASSERT_TRUE(view.saveTo(path));
    // Saves are gathered before the notification goes out. Flushing sends it now, so the test
    // needs no wait for the delay, and the observer must receive the saved path as the list's one
    // entry.
    SaveNotificationDebouncer::shared().flush();
    EXPECT_EQ(carried, QStringList{path});
}
