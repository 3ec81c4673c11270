/*
 * Checks the menu bar's items and what the commands behind them do to windows, files and settings.
 * Each test builds a MenuShell, which holds a private settings store, the delegate that opens the
 * windows and a list of reported errors; menuTitled and item then find menus and actions by their
 * visible text. The key window, the open vault and the standard settings store are shared by the
 * whole process, so tests that fill the vault or that store clear it again. Activation, template
 * text and rendering may finish after the call that starts them, so such results are awaited with
 * waitUntil.
 */
#include "app/AboutWindow.h"
#include "app/AppCommands.h"
#include "app/AppDelegate.h"
#include "app/AppMenuBar.h"
#include "app/DocumentController.h"
#include "app/DocumentWindow.h"
#include "editor/EditorSettings.h"
#include "editor/MarkdownEditorView.h"
#include "platform/UserDefaults.h"
#include "onboarding/WelcomeView.h"
#include "preview/DocumentViewModel.h"
#include "preview/RecentDocuments.h"
#include "vault/VaultManager.h"
#include "window/MainWindowView.h"
#include "window/WindowActions.h"
#include "window/WindowState.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The order of the members matters: the store's file lies in dir and the delegate is built on the
// store. Members are destroyed in reverse, so the delegate goes before the store it refers to, and
// the folder is removed last.
struct MenuShell
{
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("s.ini")));
    std::unique_ptr<AppDelegate> delegate = std::make_unique<AppDelegate>(*defaults);
    QStringList errors;

    MenuShell()
    {
        // Errors from the commands end up in the list, as message, space, reason, so a test can
        // count them. The lambda holds this, so a shell must stay where it was built.
        delegate->commands().setErrorHandler(
            [this](const QString &message, const QString &reason) { errors.append(message + u' ' + reason); });
    }
    ~MenuShell()
    {
        // The windows are deleted here, in the destructor's body, while the delegate still exists;
        // the members are destroyed after it. The unsaved mark is taken off each view first,
        // because tests leave edited documents behind and nobody is there to answer a question
        // about them.
        for (DocumentWindow *window : delegate->windows()) {
            for (MainWindowView *view : window->views())
                view->state()->setHasUnsavedChanges(false);
            delete window;
        }
    }
};

// Looks just one level deep and skips plain actions with the same text, since the result must be a
// submenu. The title has to match exactly, with its mnemonic mark: "&File" finds the menu, "File"
// gives nullptr.
QMenu *menuTitled(const QList<QAction *> &actions, const QString &title)
{
    for (QAction *action : actions) {
        if (action->menu() && action->text() == title)
            return action->menu();
    }
    return nullptr;
}

// A menu as text, one item a line: "-" for a separator, the title otherwise.
std::string outline(const QMenu *menu)
{
    QStringList lines;
    for (QAction *action : menu->actions())
        lines.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return lines.join(u'\n').toStdString();
}

// Joins the expected titles the way outline joins the real ones, so a comparison covers wording,
// order and separators at once, and a failure prints as readable lines.
std::string lines(const QStringList &items)
{
    return items.join(u'\n').toStdString();
}

// The first action with exactly this text wins, and nullptr means there is none. Texts that change
// with state must be looked up by their present wording, or the pointer kept from an earlier
// lookup.
QAction *item(const QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

} // namespace

TEST(AppMenuTest, FileAndApplicationItemsFollowTheTables)
{
    MenuShell shell;
    QTemporaryDir templatesDir;
    UserTemplateManager templates(templatesDir.filePath(QStringLiteral("Templates")));
    AppCommands commands(*shell.delegate, *shell.defaults, templates);
    // A window has to exist before the menu bar is built, because the bar is given the delegate's
    // first window.
    shell.delegate->openUntitled();
    QMenuBar bar;
    new AppMenuBar(&bar, *shell.delegate->windows().first(), *shell.delegate, commands);

    QStringList menus;
    for (QAction *action : bar.actions())
        menus.append(action->text());
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "F&ormat", "&View", "&Insert", "&Window", "&Help"}));

    QMenu *file = menuTitled(bar.actions(), QStringLiteral("&File"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(outline(file), lines({"New Document", "New Tab", "-", "Open...", "Open Recent", "-",
                                    "New from Template", "Save as Template...", "-", "&Save", "Save &As…",
                                    "Rename/Move...", "Save to Vault", "-", "Quick Export PDF", "Export...", "-",
                                    "Restore Example Vault", "-", "&Close Tab", "&Quit"}));
    // Shortcuts are compared as key sequences, not as text. The titles listed here are known to
    // exist from the outline check above, which is why the result of item is used directly.
    const QList<std::pair<QString, QString>> keys = {{"New Document", "Ctrl+N"},  {"New Tab", "Ctrl+T"},
                                                     {"Open...", "Ctrl+O"},       {"Quick Export PDF", "Ctrl+E"},
                                                     {"Export...", "Ctrl+Shift+E"}};
    for (const auto &[title, key] : keys)
        EXPECT_EQ(item(file, title)->shortcut(), QKeySequence(key)) << title.toStdString();

    QMenu *fromTemplate = menuTitled(file->actions(), QStringLiteral("New from Template"));
    ASSERT_NE(fromTemplate, nullptr);
    const QStringList builtIn = {"README",      "Meeting Notes", "Blog Post",     "Project Plan",
                                 "Changelog",   "-",             "Vault Templates", "Vault Note",
                                 "Vault Meeting", "Vault Daily"};
    // The menu is not really opened here, so the signal that precedes its display is sent by hand.
    // It makes the menu read the templates folder again: at this point there are no user
    // templates, and the section for them is absent along with its separator.
    Q_EMIT fromTemplate->aboutToShow();
    EXPECT_EQ(outline(fromTemplate), lines(builtIn + QStringList({"-", "Open Templates Folder"})));
    // The heading inside the menu is an ordinary action that is disabled, so it cannot be chosen.
    EXPECT_FALSE(item(fromTemplate, QStringLiteral("Vault Templates"))->isEnabled());

    // The folder must be there first, because opening a QFile for writing creates the file but not
    // its parent folder.
    templates.ensureTemplatesDirectory();
    QFile mine(templates.templatesDir() + QStringLiteral("/standup.md"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("Yesterday, today, blockers\n");
    mine.close();
    // The second signal must pick up the new file without the bar being rebuilt. The file
    // standup.md appears as "standup", without its suffix, below a heading of its own.
    Q_EMIT fromTemplate->aboutToShow();
    EXPECT_EQ(outline(fromTemplate),
              lines(builtIn + QStringList({"-", "My Templates", "standup", "-", "Open Templates Folder"})));

    QMenu *help = menuTitled(bar.actions(), QStringLiteral("&Help"));
    // Pins just the last three lines of the Help menu, so items can be added above them without
    // touching this test.
    EXPECT_TRUE(outline(help).ends_with(lines({"-", "About tallowPress", "Check for Updates..."})));
    EXPECT_TRUE(item(help, QStringLiteral("Check for Updates..."))->isEnabled());

    QMenu *edit = menuTitled(bar.actions(), QStringLiteral("&Edit"));
    EXPECT_NE(item(edit, QStringLiteral("Settings…")), nullptr);
}

TEST(AppMenuTest, WindowItemsNeedAKeyDocumentWindowAndSaveToVaultAVault)
{
    MenuShell shell;
    shell.delegate->openUntitled();
    DocumentWindow *window = shell.delegate->windows().first();
    // A window becomes key through activation, which the window system reports later. Without this
    // wait the items that depend on the key window could still be disabled.
    ASSERT_TRUE(waitUntil([] { return KeyWindowActions::instance().current() != nullptr; }));
    QMenu *file = menuTitled(window->menuBar()->actions(), QStringLiteral("&File"));
    ASSERT_NE(file, nullptr);
    const QStringList windowItems = {"Save as Template...", "Quick Export PDF", "Export..."};
    const QStringList appItems = {"New Document", "New Tab", "Open...", "New from Template",
                                  "Restore Example Vault"};
    // Looks the item up at the time of the call, so the same title can be asked again after the
    // state changes. A missing item is a failure in itself; returning false alone would let the
    // EXPECT_FALSE checks pass for a title that does not exist.
    const auto enabled = [&](const QString &title) {
        QAction *action = item(file, title);
        EXPECT_NE(action, nullptr) << title.toStdString();
        return action && action->isEnabled();
    };

    for (const QString &title : windowItems + appItems)
        EXPECT_TRUE(enabled(title)) << title.toStdString();
    EXPECT_FALSE(enabled(QStringLiteral("Save to Vault")));
    // An untitled document has no file to rename or move.
    EXPECT_FALSE(enabled(QStringLiteral("Rename/Move...")));

    QTemporaryDir vaultDir;
    // The vault manager is shared by the process. Opening a vault must enable the item at once,
    // with no wait and without opening the menu again.
    VaultManager::shared().openVault(QUrl::fromLocalFile(vaultDir.path()));
    EXPECT_TRUE(enabled(QStringLiteral("Save to Vault")));

    // No document window key (another window is active): only the
    // application's items stay.
    KeyWindowActions::instance().setCurrent(nullptr);
    for (const QString &title : windowItems)
        EXPECT_FALSE(enabled(title)) << title.toStdString();
    // The vault is still open here, so this shows that Save to Vault needs both conditions: a
    // vault and a key document window.
    EXPECT_FALSE(enabled(QStringLiteral("Save to Vault")));
    for (const QString &title : appItems)
        EXPECT_TRUE(enabled(title)) << title.toStdString();
    // Closes the shared vault so that tests run later in this process do not start with one open.
    VaultManager::shared().closeVault();
}

TEST(AppMenuTest, TemplateTextGoesToTheTabOpenedForIt)
{
    MenuShell shell;
    MainWindowView *blank = shell.delegate->openUntitled();
    shell.delegate->commands().newFromTemplate(DocumentTemplate::blogPost);
    DocumentWindow *window = shell.delegate->windows().first();
    // The template gets a tab of its own in the same window: the blank tab plus the new one make
    // two, even though the blank one could have taken the text.
    ASSERT_EQ(window->tabCount(), 2);
    MainWindowView *opened = window->currentView();
    ASSERT_NE(opened, blank);
    const QString expected = DocumentTemplates::content(DocumentTemplate::blogPost);
    // The text may arrive after the tab has opened, hence the wait. The checks after it make sure
    // that it went to this tab and not to the blank one, and that the document counts as unsaved,
    // since its text is in no file.
    EXPECT_TRUE(waitUntil([&] { return opened->text() == expected; }));
    EXPECT_TRUE(blank->text().isEmpty());
    EXPECT_TRUE(opened->state()->hasUnsavedChanges());

    const UserTemplate mine{QStringLiteral("mine"), QStringLiteral("Mine"), {}, QStringLiteral("# Mine\n")};
    shell.delegate->commands().newFromUserTemplate(mine);
    MainWindowView *third = window->currentView();
    EXPECT_TRUE(waitUntil([&] { return third->text() == mine.content; }));
    EXPECT_TRUE(blank->text().isEmpty());
    // A second template must not overwrite the tab filled by the first one.
    EXPECT_EQ(opened->text(), expected);
}

TEST(AppMenuTest, OpenTemplatesFolderRecreatesAMissingFolder)
{
    MenuShell shell;
    QTemporaryDir root;
    UserTemplateManager templates(root.filePath(QStringLiteral("Templates")));
    AppCommands commands(*shell.delegate, *shell.defaults, templates);
    QStringList shown;
    // Stands in for the desktop's file manager: the folder is noted in the list and nothing is
    // opened on the screen.
    commands.setFolderOpener([&](const QString &folder) { shown.append(folder); });
    templates.ensureTemplatesDirectory();
    // Creating the folder and then removing it reproduces a folder lost while the program runs.
    // The command must make it again before passing it on.
    ASSERT_TRUE(QDir(templates.templatesDir()).removeRecursively());
    commands.openTemplatesFolder();
    EXPECT_TRUE(QFileInfo(templates.templatesDir()).isDir());
    EXPECT_EQ(shown, QStringList{templates.templatesDir()});
}

TEST(AppMenuTest, RenameMovesTheFileAndTheTabFollowsAFailedMoveKeepsIt)
{
    MenuShell shell;
    const QString from = shell.dir.filePath(QStringLiteral("draft.md"));
    QFile file(from);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# Draft\n");
    file.close();
    ASSERT_TRUE(QDir(shell.dir.path()).mkdir(QStringLiteral("done")));
    MainWindowView *view = shell.delegate->openFiles({from}).first();
    DocumentWindow *window = shell.delegate->windows().first();
    AppCommands &commands = shell.delegate->commands();

    // Untitled documents and a cancelled panel change nothing.
    QString proposed;
    QString choice;
    // Replaces the file panel. Both variables are captured by reference, so assigning choice
    // before a call decides what the panel "returns", and proposed shows which path it was
    // offered. The empty choice of the first call stands for a cancelled panel.
    commands.setRenameTargetChooser([&](QWidget *, const QString &current) {
        proposed = current;
        return choice;
    });
    commands.renameOrMoveDocument();
    EXPECT_EQ(proposed, from);
    EXPECT_TRUE(QFile::exists(from));

    // A folder that does not exist: the error is shown, the file stays.
    choice = shell.dir.filePath(QStringLiteral("missing/final.md"));
    commands.renameOrMoveDocument();
    // This has to be fatal: the next line reads the first error and needs one to be there. It also
    // shows that the cancelled call before it reported nothing.
    ASSERT_EQ(shell.errors.size(), 1);
    EXPECT_TRUE(shell.errors.first().contains(QStringLiteral("draft.md")));
    EXPECT_TRUE(QFile::exists(from));
    EXPECT_EQ(view->filePath(), from);

    choice = shell.dir.filePath(QStringLiteral("done/final.md"));
    commands.renameOrMoveDocument();
    EXPECT_FALSE(QFile::exists(from));
    EXPECT_TRUE(QFile::exists(choice));
    EXPECT_EQ(view->filePath(), QFileInfo(choice).absoluteFilePath());
    EXPECT_EQ(window->tabs()->tabText(window->tabs()->indexOf(view)), QStringLiteral("final.md"));
    // Asking value(0) yields an empty string for an empty list, so a missing entry fails the
    // comparison and does not crash. The new path must replace the old one in the list, not just
    // join it.
    EXPECT_EQ(RecentDocuments(*shell.defaults).paths().value(0), QFileInfo(choice).absoluteFilePath());
    EXPECT_FALSE(RecentDocuments(*shell.defaults).paths().contains(QFileInfo(from).absoluteFilePath()));
    EXPECT_EQ(shell.errors.size(), 1);

    // The welcome sheet lists what Open Recent lists: the new name, not the old.
    window->show();
    view->windowActions()->showWelcome();
    WelcomeView *sheet = nullptr;
    // The sheet may be created later, so findChild is repeated until it finds one; the assignment
    // inside the condition keeps the pointer for the checks below.
    ASSERT_TRUE(waitUntil([&] { return (sheet = view->findChild<WelcomeView *>()) && sheet->isVisible(); }));
    QStringList listed;
    for (const WelcomeModel::RecentRow &row : sheet->model().recentRows())
        listed << row.path;
    EXPECT_EQ(listed, QStringList{QFileInfo(choice).absoluteFilePath()});
}

// A recent file removed outside the program since (after a rename, say) is
// not offered on the start page of a new tab, as the welcome sheet and Open
// Recent leave it out: one list everywhere, of the files that still exist.
TEST(AppMenuTest, ANewTabsStartPageOffersTheRecentFilesThatStillExist)
{
    QTemporaryDir dir;
    const QString kept = dir.filePath(QStringLiteral("Kept Ledger.md"));
    const QString gone = dir.filePath(QStringLiteral("Renamed Ledger.md"));
    for (const QString &path : {kept, gone}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The start page reads the program's own store, as the running program does.
    RecentDocuments recents(UserDefaults::standard());
    // Runs on every way out of the test, including a failed ASSERT, which returns early. Being
    // declared after recents, the guard is destroyed first and still has a list to clear.
    const auto cleanup = qScopeGuard([&] { recents.clear(); });
    recents.clear();
    recents.noteOpened(kept);
    recents.noteOpened(gone);
    // Removed after it was noted, so the stored list still holds both paths and the filtering has
    // to happen when the list is read.
    ASSERT_TRUE(QFile::remove(gone));

    MenuShell shell;
    MainWindowView *first = shell.delegate->openUntitled();
    DocumentWindow *window = shell.delegate->windows().first();
    window->show();
    window->activateWindow();
    // The shortcut is sent as a key press to the window, so the window must be active and its
    // first editor ready before it.
    ASSERT_TRUE(waitUntil([&] { return first->editorCoordinator() && window->isActiveWindow(); }));
    QTest::keyClick(window, Qt::Key_T, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return window->tabCount() == 2; }));
    MainWindowView *tab = window->currentView();
    ASSERT_NE(tab, first);
    ASSERT_TRUE(waitUntil([&] { return tab->viewModel()->renderedHTML().contains(QStringLiteral("recent-item")); }));
    const QString page = tab->viewModel()->renderedHTML();
    EXPECT_TRUE(page.contains(QStringLiteral("Kept Ledger")));
    EXPECT_FALSE(page.contains(QStringLiteral("Renamed Ledger")));
    // Counts the whole class attribute, not the bare name awaited above, so each match stands for
    // one listed element: one file kept, one left out.
    EXPECT_EQ(page.count(QStringLiteral("class=\"recent-item\"")), 1);
}

TEST(AppMenuTest, AboutIsOneWindowAndANewOneAfterItsClose)
{
    MenuShell shell;
    AppCommands &commands = shell.delegate->commands();
    commands.showAboutWindow();
    AboutWindow *first = commands.aboutWindow();
    ASSERT_NE(first, nullptr);
    commands.showAboutWindow();
    EXPECT_EQ(commands.aboutWindow(), first);
    EXPECT_EQ(first->size(), QSize(560, 540));
    EXPECT_TRUE(first->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(first->windowFlags() & Qt::WindowStaysOnTopHint);
    first->closeAbout();
    EXPECT_EQ(commands.aboutWindow(), nullptr);
    // Runs deletions that were put off with deleteLater, so the closed window is really gone
    // before the next one is requested. The command object has already forgotten it by then, as
    // the check above shows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    commands.showAboutWindow();
    ASSERT_NE(commands.aboutWindow(), nullptr);
    EXPECT_EQ(commands.aboutWindow()->size(), QSize(560, 540));
    commands.aboutWindow()->closeAbout();
}

TEST(AppMenuTest, TheHighlightingItemAndEveryEditorFollowTheSetting)
{
    MenuShell shell;
    // The setting is toggled in the standard store, not the shell's own. It is removed before the
    // test to start from the default and again at the end, so that nothing carries over.
    UserDefaults &store = UserDefaults::standard();
    store.remove(EditorSettingKeys::debugDisableHighlighting);
    MainWindowView *first = shell.delegate->openUntitled();
    MainWindowView *second = shell.delegate->openNewTab();
    // Puts the two editors into different windows, so the change has to reach beyond the window
    // whose menu is used.
    shell.delegate->moveTabToNewWindow(second);
    QMenu *view = menuTitled(shell.delegate->windows().first()->menuBar()->actions(), QStringLiteral("&View"));
    ASSERT_NE(view, nullptr);
    // The pointer is kept because triggering the action changes its text; a second lookup by the
    // old title would find nothing.
    QAction *toggle = item(view, QStringLiteral("Disable Syntax Highlighting"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+H")));

    toggle->trigger();
    EXPECT_EQ(toggle->text(), QStringLiteral("Enable Syntax Highlighting"));
    EXPECT_TRUE(waitUntil([&] {
        return first->editor()->configuration().disableHighlighting
               && second->editor()->configuration().disableHighlighting;
    }));
    toggle->trigger();
    EXPECT_EQ(toggle->text(), QStringLiteral("Disable Syntax Highlighting"));
    EXPECT_TRUE(waitUntil([&] {
        return !first->editor()->configuration().disableHighlighting
               && !second->editor()->configuration().disableHighlighting;
    }));
    store.remove(EditorSettingKeys::debugDisableHighlighting);
}
