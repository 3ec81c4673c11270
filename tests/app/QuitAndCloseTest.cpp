#include "app/AppDelegate.h"
#include "app/DocumentController.h"
#include "app/DocumentWindow.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorView.h"
#include "platform/UserDefaults.h"
#include "window/MainWindowView.h"
#include "window/WindowActions.h"
#include "window/WindowState.h"

#include "vault/VaultManager.h"
#include "vault/sidebar/VaultSearchBar.h"
#include "vault/sidebar/VaultSidebarView.h"
#include "window/SideColumnController.h"
#include "window/SideColumnView.h"
#include "window/SlotHost.h"

#include "FullDisk.h"
#include "ModalQuestions.h"
#include "SharedVaultClosedAtEnd.h"
#include "ShownDocumentWindow.h"
#include "TestSupport.h"

#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Files opened as tabs of fresh windows of a shell with its own settings.
struct Session
{
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("s.ini"))};
    AppDelegate delegate{defaults};

    ~Session()
    {
        for (DocumentWindow *window : delegate.windows()) {
            for (MainWindowView *view : window->views())
                view->state()->setHasUnsavedChanges(false);
            delete window;
        }
    }

    // Opens one tab per name ("a" is a.md holding "a"), in one window.
    QList<MainWindowView *> open(const QStringList &names)
    {
        QStringList paths;
        for (const QString &name : names) {
            paths.append(dir.filePath(name + QStringLiteral(".md")));
            QFile file(paths.constLast());
            EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(name.toUtf8()) == name.size());
        }
        const QList<MainWindowView *> views = delegate.openFiles(paths);
        for (MainWindowView *view : views)
            view->window()->show();
        for (MainWindowView *view : views)
            EXPECT_TRUE(waitUntil([view] { return view->editorCoordinator() != nullptr; }));
        return views;
    }

    // The user types at the start of the tab's text.
    static void edit(MainWindowView *view)
    {
        auto *window = qobject_cast<DocumentWindow *>(view->window());
        window->tabs()->setCurrentWidget(view);
        HighlightingTextView *text = view->editor()->textView();
        text->setFocus();
        QTest::keyClicks(text, QStringLiteral("edit "));
        EXPECT_TRUE(view->state()->hasUnsavedChanges());
    }

    QStringList storedSession() const { return defaults.stringListValue(AppDelegate::savedOpenDocumentPathsKey); }
};

QStringList titles(DocumentWindow *window)
{
    QStringList names;
    for (MainWindowView *view : window->views())
        names.append(view->documentTitle());
    return names;
}

} // namespace

TEST(QuitAndCloseTest, ACancelledQuitClosesNothingAndKeepsTheSession)
{
    Session s;
    const QList<MainWindowView *> views = s.open({"a", "b", "c", "d"});
    ASSERT_EQ(views.size(), 4);
    s.delegate.moveTabToNewWindow(views[3]);
    ASSERT_EQ(s.delegate.windows().size(), 2);
    DocumentWindow *first = qobject_cast<DocumentWindow *>(views[0]->window());
    DocumentWindow *second = qobject_cast<DocumentWindow *>(views[3]->window());
    ASSERT_NE(first, second);
    // The moved tab's window comes up and takes the keyboard, as the window
    // manager hands it over (until then the keys typed go to it).
    ASSERT_TRUE(waitUntil([&] { return second->isActiveWindow(); }));
    // A clean tab left of a modified one, and a modified tab in the other
    // window, neither of which can be saved (documents with a file that
    // cannot be saved on their own are asked about as untitled ones are).
    const FullDisk full;
    Session::edit(views[1]);
    Session::edit(views[3]);
    s.delegate.saveOpenDocumentState();
    const QStringList session = s.storedSession();
    ASSERT_EQ(session.size(), 4);

    const struct
    {
        QStringList answers;
        int asked;
    } cases[] = {
        {{"Cancel"}, 1},
        // Agreeing to lose one document's changes still closes nothing while
        // a later one is cancelled.
        {{"Don't Save", "Cancel"}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answers.join(u',').toStdString());
        first->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return first->isActiveWindow(); }));
        first->tabs()->setCurrentWidget(views[0]);
        ModalQuestions questions(c.answers);
        QTest::keyClick(first, Qt::Key_Q, Qt::ControlModifier);
        EXPECT_EQ(questions.asked(), c.asked);
        EXPECT_EQ(s.delegate.windows().size(), 2);
        EXPECT_EQ(titles(first), (QStringList{"a", "b", "c"}));
        EXPECT_EQ(titles(second), (QStringList{"d"}));
        EXPECT_EQ(first->currentView(), views[0]) << "the tab shown before the question";
        EXPECT_TRUE(views[1]->state()->hasUnsavedChanges());
        EXPECT_TRUE(views[3]->state()->hasUnsavedChanges());
        // Nothing closes later either, and the record keeps every document.
        QCoreApplication::processEvents();
        EXPECT_EQ(s.delegate.documents().documents().size(), 4);
        s.delegate.saveOpenDocumentState();
        EXPECT_EQ(s.storedSession(), session);
    }
}

TEST(QuitAndCloseTest, ClosingAWindowAsksAboutEveryTabBeforeClosingAny)
{
    Session s;
    const QList<MainWindowView *> views = s.open({"a", "b", "c", "d"});
    DocumentWindow *window = qobject_cast<DocumentWindow *>(views[0]->window());
    ASSERT_EQ(window->tabCount(), 4);
    const FullDisk full;
    Session::edit(views[1]);
    Session::edit(views[3]);
    window->tabs()->setCurrentWidget(views[0]);
    ASSERT_TRUE(waitUntil([&] { return KeyWindowActions::instance().current() == views[0]->windowActions(); }));

    {
        ModalQuestions questions({"Don't Save", "Cancel"});
        EXPECT_FALSE(window->close());
        EXPECT_EQ(questions.asked(), 2);
        EXPECT_EQ(titles(window), (QStringList{"a", "b", "c", "d"}));
        // The window's commands still reach its tab.
        EXPECT_TRUE(waitUntil([&] { return KeyWindowActions::instance().current() == views[0]->windowActions(); }));
    }
    {
        QPointer<DocumentWindow> closing = window;
        ModalQuestions questions({"Don't Save", "Don't Save"});
        EXPECT_TRUE(window->close());
        EXPECT_EQ(questions.asked(), 2) << "each document is asked about once";
        EXPECT_TRUE(waitUntil([&] { return closing.isNull(); }));
        QFile b(s.dir.filePath(QStringLiteral("b.md")));
        ASSERT_TRUE(b.open(QIODevice::ReadOnly));
        EXPECT_EQ(b.readAll(), QByteArray("b"));
    }
}

// A window closed with the AI panel open, then a quit from a window whose vault
// sidebar is searching while the vault is scanned again: whatever still runs
// must end with the program, not outlive it. The check is this test's own
// process ending cleanly after it.
TEST(QuitAndCloseTest, ClosingWindowsWithTheAIPanelAndASearchedSidebarThenQuittingEndsCleanly)
{
    QTemporaryDir notes;
    for (int i = 0; i < 300; ++i) {
        QFile note(notes.filePath(QStringLiteral("note %1.md").arg(i)));
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        note.write(QByteArray("# Garden ").append(QByteArray::number(i)).append("\n\nWater the [[plants]] #home\n").repeated(40));
    }
    const SharedVaultClosedAtEnd closedAtEnd;
    VaultManager &vault = VaultManager::shared();
    vault.openVault(QUrl::fromLocalFile(notes.path()));
    ASSERT_TRUE(waitUntil([&] { return !vault.isScanning() && vault.vaultFiles().size() == 300; }, 30000));

    ShownDocumentWindow shown;
    MainWindowView *searched = shown.delegate.openNewTab();
    shown.delegate.moveTabToNewWindow(searched);
    ASSERT_EQ(shown.delegate.windows().size(), 2);
    shown.window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return shown.window->isActiveWindow(); }));
    ASSERT_TRUE(shown.openAIPanel());
    QPointer<DocumentWindow> withPanel = shown.window;
    EXPECT_TRUE(shown.window->close());
    EXPECT_TRUE(waitUntil([&] { return withPanel.isNull(); }));

    auto *window = qobject_cast<DocumentWindow *>(searched->window());
    window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
    searched->sideColumn()->showSideColumn(SideColumnController::filesTab);
    auto *sidebar = qobject_cast<VaultSidebarView *>(searched->sideColumnView()->filesContent()->content());
    ASSERT_TRUE(sidebar);
    ASSERT_TRUE(waitUntil([&] { return sidebar->isVisible(); }));
    QTest::keyClicks(sidebar->searchBar()->field(), QStringLiteral("water"));
    ASSERT_TRUE(waitUntil([&] { return !sidebar->isSearching() && sidebar->searchResults().size() == 300; }, 30000));
    QTest::keyClicks(sidebar->searchBar()->field(), QStringLiteral(" the"));
    vault.scan();
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return shown.delegate.windows().isEmpty(); }));
}
