/*
 * Builds the menus of one document window, then keeps their items enabled or disabled as the tabs,
 * the key window and the vault change. The build methods run once from the constructor and fill
 * the item lists and pointers that the refresh methods use without a null check, so a refresh must
 * not run before the last build method is done. A chosen item takes one of several ways: through
 * WindowActions::dispatch to whichever window is key, straight to the current tab of m_window, or
 * to the delegate, the application commands or the focused widget. The recent files and the
 * templates are filled again each time their submenu opens.
 */
#include "app/AppMenuBar.h"

#include "app/AppCommands.h"
#include "app/AppDelegate.h"
#include "app/CheckForUpdatesViewModel.h"
#include "app/DocumentWindow.h"
#include "app/InsertMenu.h"
#include "app/SyntaxHighlightingToggle.h"
#include "platform/CommandShortcuts.h"
#include "platform/OneLineText.h"
#include "platform/OutsideText.h"
#include "platform/UserDefaults.h"
#include "platform/WindowFullScreen.h"
#include "preview/RecentDocuments.h"
#include "vault/VaultManager.h"
#include "window/MainWindowView.h"
#include "window/WindowActions.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QTabWidget>
#include <QWidgetAction>
#include <QLabel>

namespace {

// Edit commands go to the widget with keyboard focus, whichever it is.
void sendToFocusWidget(const char *slot)
{
    // The slot is looked up by its name at run time, so a focused widget without a slot of that
    // name just ignores the command, and so does a window with no focus at all.
    if (QWidget *focus = QApplication::focusWidget())
        QMetaObject::invokeMethod(focus, slot);
}

// The menus' one way into a document window's editor: the key window's
// insertMarkdown, nothing while none is key.
void insertInFocusedWindow(MarkdownInsertItem item)
{
    WindowActions::dispatch([item](WindowActions &actions) { actions.insertMarkdown(item); });
}

// The one action behind the three view-mode items.
void setViewModeInFocusedWindow(ViewMode mode)
{
    WindowActions::dispatch([mode](WindowActions &actions) { actions.setViewMode(mode); });
}

// A heading inside a menu: text only, never chosen.
void addLabel(QMenu *menu, const QString &text)
{
    QAction *label = menu->addAction(text);
    // Disabling it is what keeps the heading from being chosen. It belongs to the menu, so the
    // next clear() of that menu removes it too.
    label->setEnabled(false);
}

} // namespace

// The object is a child of the bar and goes away with it, which also ends the connections below.
// The window, delegate and commands are held by reference and must outlive it.
AppMenuBar::AppMenuBar(QMenuBar *bar, DocumentWindow &window, AppDelegate &delegate, AppCommands &commands)
    : QObject(bar)
    , m_window(window)
    , m_delegate(delegate)
    , m_commands(commands)
{
    buildFile(bar);
    buildEdit(bar);
    buildFormat(bar);
    buildView(bar);
    buildInsert(bar);
    buildWindow(bar);
    buildHelp(bar);
    // The key window changes while windows go away (this one too): that only
    // touches the window items, never this window's tabs.
    connect(&KeyWindowActions::instance(), &KeyWindowActions::currentChanged, this,
            &AppMenuBar::refreshWindowItems);
    connect(&VaultManager::shared(), &VaultManager::vaultURLChanged, this, &AppMenuBar::refreshWindowItems);
    // The menu bar is built before the window's first tab: the items that
    // act on a tab follow the tabs from then on, or their keys would stay
    // dead until some menu was opened.
    connect(&window, &DocumentWindow::currentViewChanged, this, &AppMenuBar::refreshDocumentItems);
    connect(&window, &DocumentWindow::tabsChanged, this, &AppMenuBar::refreshDocumentItems);
    // The search is recursive, so the submenus made by the build methods are covered as well. A
    // menu added to the bar after this loop would not refresh as it opens.
    for (QMenu *menu : bar->findChildren<QMenu *>())
        connect(menu, &QMenu::aboutToShow, this, &AppMenuBar::refresh);
    // Sets the first states now, because a shortcut works only while its item is enabled and may
    // be pressed before any menu has been opened.
    refresh();
}

QAction *AppMenuBar::addWindowItem(QMenu *menu, const QString &title, std::function<void(WindowActions &)> call)
{
    // Reads the key window's bundle when chosen; nothing when none is key.
    QAction *item = menu->addAction(title, this, [call] { WindowActions::dispatch(call); });
    // Being in this list is what makes refreshWindowItems switch the item off while no document
    // window is key. An item made without this method has to be appended by hand.
    m_windowItems.append(item);
    return item;
}

// Same as above, plus the shortcuts. It sets the whole list of keys the table has for the command,
// where the items that call setShortcut get a single one.
QAction *AppMenuBar::addWindowItem(QMenu *menu, const QString &title, ShortcutCommand key,
                                   std::function<void(WindowActions &)> call)
{
    QAction *item = addWindowItem(menu, title, std::move(call));
    item->setShortcuts(CommandShortcuts::keys(key));
    return item;
}

void AppMenuBar::buildFile(QMenuBar *bar)
{
    QMenu *file = bar->addMenu(tr("&File"));
    AppCommands &commands = m_commands;

    QAction *newDocument = file->addAction(tr("New Document"), &commands, [&commands] { commands.newDocument(); });
    newDocument->setShortcut(CommandShortcuts::key(ShortcutCommand::newDocument));
    QAction *newTab = file->addAction(tr("New Tab"), &commands, [&commands] { commands.newTab(); });
    newTab->setShortcut(CommandShortcuts::key(ShortcutCommand::newTab));
    file->addSeparator();
    QAction *open = file->addAction(tr("Open..."), &m_delegate, [this] { m_delegate.showOpenPanel(); });
    open->setShortcut(CommandShortcuts::key(ShortcutCommand::openDocument));
    QMenu *recent = file->addMenu(tr("Open Recent"));
    connect(recent, &QMenu::aboutToShow, this, [this, recent] { fillRecent(recent); });
    // Filled once here so that the submenu has its items before it is first opened; after that
    // aboutToShow rebuilds it.
    fillRecent(recent);
    file->addSeparator();
    QMenu *templates = file->addMenu(tr("New from Template"));
    connect(templates, &QMenu::aboutToShow, this, [this, templates] { fillTemplates(templates); });
    fillTemplates(templates);
    addWindowItem(file, tr("Save as Template..."), [](WindowActions &actions) { actions.saveAsTemplate(); });
    file->addSeparator();

    // The document keys are the program's own table, not the platform scheme's:
    // some schemes have no Save As or Quit key, or close with Ctrl+F4 only.
    QAction *save = file->addAction(tr("&Save"), CommandShortcuts::key(ShortcutCommand::save), &m_window, [this] {
        if (MainWindowView *view = m_window.currentView())
            view->save();
    });
    QAction *saveAs = file->addAction(tr("Save &As…"), CommandShortcuts::key(ShortcutCommand::saveAs), &m_window, [this] {
        if (MainWindowView *view = m_window.currentView())
            view->saveAs();
    });
    // These two follow the tabs of this window, not the key window, because they act on
    // m_window.currentView().
    m_documentItems << save << saveAs;

    // An untitled document has no file to rename or move yet: Save As names it.
    m_renameOrMove = file->addAction(tr("Rename/Move..."), &commands, [&commands] { commands.renameOrMoveDocument(); });
    // Save to Vault is in m_windowItems and also kept on its own, since it needs an open vault
    // besides a key window.
    m_saveToVault = addWindowItem(file, tr("Save to Vault"), [](WindowActions &actions) { actions.saveToVault(); });
    file->addSeparator();
    addWindowItem(file, tr("Quick Export PDF"), [](WindowActions &actions) { actions.quickExportPDF(); })
        ->setShortcut(CommandShortcuts::key(ShortcutCommand::quickExportPDF));
    addWindowItem(file, tr("Export..."), [](WindowActions &actions) { actions.exportDocument(); })
        ->setShortcut(CommandShortcuts::key(ShortcutCommand::exportDocument));
    file->addSeparator();
    file->addAction(tr("Restore Example Vault"), &commands, [&commands] { commands.restoreExampleVault(); });
    file->addSeparator();

    // The view is looked up when the item is chosen, not when the menu is built, because no tab
    // exists yet at that time and the current one changes later.
    QAction *closeTab = file->addAction(tr("&Close Tab"), QKeySequence(Qt::CTRL | Qt::Key_W), &m_window, [this] {
        if (MainWindowView *view = m_window.currentView())
            m_window.closeDocument(view);
    });
    m_documentItems << closeTab;
    file->addAction(tr("&Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), &m_delegate, [this] { m_delegate.quit(); });
}

void AppMenuBar::fillRecent(QMenu *menu)
{
    // clear() also deletes the actions this menu made, so repeated openings neither pile up items
    // nor leave old connections behind.
    menu->clear();
    // Files that went away since are left out (the list keeps them).
    RecentDocuments recent(m_commands.defaults());
    for (const QString &path : recent.openablePaths()) {
        // The path is captured by value: the loop's reference is gone by the time the item is
        // chosen.
        QAction *item = menu->addAction(mnemonicSafe(shownOnOneLine(QFileInfo(path).fileName())), &m_delegate,
                                        [this, path] { m_delegate.openFiles({path}); });
        item->setToolTip(plainToolTip(path));
    }
    // With no file to list, the menu starts at Clear Menu without a separator above it.
    if (!menu->isEmpty())
        menu->addSeparator();
    // Makes its own RecentDocuments on the same defaults, since the local one above no longer
    // exists when the item is chosen.
    QAction *clear = menu->addAction(tr("Clear Menu"), this, [this] { RecentDocuments(m_commands.defaults()).clear(); });
    // Asks for all recorded paths, not just the openable ones. With three recorded files that were
    // all deleted, the menu lists none of them, yet Clear Menu stays enabled to empty the record.
    clear->setEnabled(!recent.paths().isEmpty());
}

void AppMenuBar::fillTemplates(QMenu *menu)
{
    menu->clear();
    AppCommands &commands = m_commands;
    // The built-in templates in their order, the vault ones under a heading.
    bool vaultHeading = false;
    for (DocumentTemplate documentTemplate : DocumentTemplates::allCases()) {
        const bool vault = documentTemplate == DocumentTemplate::vaultNote
                           || documentTemplate == DocumentTemplate::vaultMeeting
                           || documentTemplate == DocumentTemplate::vaultDaily;
        // The flag lets the heading appear once, before the first vault template. This relies on
        // allCases() giving the vault templates last and together: a plain template after them
        // would land under the vault heading.
        if (vault && !vaultHeading) {
            vaultHeading = true;
            menu->addSeparator();
            addLabel(menu, tr("Vault Templates"));
        }
        menu->addAction(DocumentTemplates::displayName(documentTemplate), &commands,
                        [&commands, documentTemplate] { commands.newFromTemplate(documentTemplate); });
    }
    // Read anew each time the submenu is filled, so a change in the user's templates shows at the
    // next opening. With none, the heading is left out as well.
    const QList<UserTemplate> userTemplates = commands.templates().templates();
    if (!userTemplates.isEmpty()) {
        menu->addSeparator();
        addLabel(menu, tr("My Templates"));
        for (const UserTemplate &userTemplate : userTemplates) {
            // The lambda keeps its own copy of the template, because the list it comes from ends
            // with this method.
            menu->addAction(mnemonicSafe(userTemplate.name), &commands, [&commands, userTemplate] { commands.newFromUserTemplate(userTemplate); });
        }
    }
    menu->addSeparator();
    menu->addAction(tr("Open Templates Folder"), &commands, [&commands] { commands.openTemplatesFolder(); });
}

// The editing items from Undo to Select All are in no refresh list and stay enabled whatever is
// focused; only the find items depend on a key window.
void AppMenuBar::buildEdit(QMenuBar *bar)
{
    QMenu *edit = bar->addMenu(tr("&Edit"));
    edit->addAction(tr("&Undo"), CommandShortcuts::key(ShortcutCommand::undo), this, [] { sendToFocusWidget("undo"); });
    edit->addAction(tr("&Redo"), CommandShortcuts::key(ShortcutCommand::redo), this, [] { sendToFocusWidget("redo"); });
    edit->addSeparator();
    // The standard keys here and below resolve to the platform's primary key for each command.
    edit->addAction(tr("Cu&t"), QKeySequence::Cut, this, [] { sendToFocusWidget("cut"); });
    edit->addAction(tr("&Copy"), QKeySequence::Copy, this, [] { sendToFocusWidget("copy"); });
    edit->addAction(tr("&Paste"), QKeySequence::Paste, this, [] { sendToFocusWidget("paste"); });
    edit->addAction(tr("Select &All"), QKeySequence::SelectAll, this, [] { sendToFocusWidget("selectAll"); });
    edit->addSeparator();
    addWindowItem(edit, tr("Find..."), ShortcutCommand::find, [](WindowActions &actions) { actions.toggleFind(); });
    addWindowItem(edit, tr("Find and Replace..."), ShortcutCommand::findReplace,
                  [](WindowActions &actions) { actions.toggleFindReplace(); });
    edit->addSeparator();
    edit->addAction(tr("Settings…"), CommandShortcuts::key(ShortcutCommand::settings), &m_delegate,
                    [this] { m_delegate.showSettings(); });
}

void AppMenuBar::buildFormat(QMenuBar *bar)
{
    // The mnemonic is O because Alt+F already opens the File menu.
    QMenu *format = bar->addMenu(tr("F&ormat"));
    // The editor font size every window shares.
    addWindowItem(format, tr("Increase Font Size"), ShortcutCommand::increaseFontSize,
                  [](WindowActions &actions) { actions.increaseFontSize(); });
    addWindowItem(format, tr("Decrease Font Size"), ShortcutCommand::decreaseFontSize,
                  [](WindowActions &actions) { actions.decreaseFontSize(); });
    addWindowItem(format, tr("Reset Font Size"), ShortcutCommand::resetFontSize,
                  [](WindowActions &actions) { actions.resetFontSize(); });
}

void AppMenuBar::buildView(QMenuBar *bar)
{
    QMenu *view = bar->addMenu(tr("&View"));
    // F11 as on every Linux desktop, whatever the platform theme calls full
    // screen; the item says which way it goes.
    m_fullScreen = view->addAction(tr("Enter &Full Screen"), QKeySequence(Qt::Key_F11), &m_window,
                                   [this] { WindowFullScreen::toggle(&m_window); });
    // Must come after m_fullScreen is set, since the filter changes that item's text. Watching the
    // window also catches a full screen change made by the window manager rather than by this
    // item.
    m_window.installEventFilter(this);
    view->addSeparator();
    const auto addViewMode = [this, view](const QString &title, ShortcutCommand key, ViewMode mode) {
        QAction *item = view->addAction(title, this, [mode] { setViewModeInFocusedWindow(mode); });
        item->setShortcuts(CommandShortcuts::keys(key));
        // These items don't go through addWindowItem, so they join the list here to be disabled
        // with the others.
        m_windowItems.append(item);
    };
    addViewMode(tr("Editor Only"), ShortcutCommand::editorOnly, ViewMode::editorOnly);
    addViewMode(tr("Split View"), ShortcutCommand::splitView, ViewMode::split);
    addViewMode(tr("Preview Only"), ShortcutCommand::previewOnly, ViewMode::previewOnly);
    view->addSeparator();
    addWindowItem(view, tr("Toggle Preview"), ShortcutCommand::togglePreview,
                  [](WindowActions &actions) { actions.togglePreview(); });
    view->addSeparator();
    addWindowItem(view, tr("Toggle PDF Preview"), ShortcutCommand::togglePDFPreview,
                  [](WindowActions &actions) { actions.togglePDFPreview(); });
    view->addSeparator();
    addWindowItem(view, tr("Toggle Focus Mode"), ShortcutCommand::toggleFocusMode,
                  [](WindowActions &actions) { actions.toggleFocusMode(); });
    view->addSeparator();
    addWindowItem(view, tr("Toggle Outline"), ShortcutCommand::toggleOutline,
                  [](WindowActions &actions) { actions.toggleOutline(); });
    view->addSeparator();
    // The setting every editor reads; the editors' own store.
    auto *highlighting = new SyntaxHighlightingToggle(UserDefaults::standard(), this);
    // The menu does not take ownership of an action added this way; the toggle behind it lives as
    // long as this object, its parent.
    view->addAction(highlighting->action());
}

void AppMenuBar::buildInsert(QMenuBar *bar)
{
    QMenu *insert = bar->addMenu(tr("&Insert"));
    // The items that fill() returns become window items, so they are disabled while there is no
    // key window to insert into.
    m_windowItems.append(InsertMenu::fill(insert, insertInFocusedWindow));
}

void AppMenuBar::buildWindow(QMenuBar *bar)
{
    QMenu *window = bar->addMenu(tr("&Window"));
    QTabWidget *tabs = m_window.tabs();
    window->addAction(tr("Show Next Tab"), QKeySequence(Qt::CTRL | Qt::Key_Tab), &m_window, [tabs] {
        // Wraps around at the end: with three tabs, index 2 gives (2 + 1) % 3 = 0. The check also
        // keeps an empty tab widget from a division by zero.
        if (tabs->count() > 1)
            tabs->setCurrentIndex((tabs->currentIndex() + 1) % tabs->count());
    });
    QAction *previousTab = window->addAction(tr("Show Previous Tab"), &m_window, [tabs] {
        // Adding count() first keeps the left side from going negative, as % would keep the sign:
        // with three tabs, index 0 gives (0 + 3 - 1) % 3 = 2, the last tab.
        if (tabs->count() > 1)
            tabs->setCurrentIndex((tabs->currentIndex() + tabs->count() - 1) % tabs->count());
    });
    // Shown as the keys are pressed; X11 reports Shift+Tab as Backtab.
    previousTab->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)});
    // Kept in a member because it needs at least two tabs, where the items in m_documentItems need
    // only one.
    m_moveTab = window->addAction(tr("Move Tab to New Window"), &m_delegate, [this] {
        if (MainWindowView *view = m_window.currentView())
            m_delegate.moveTabToNewWindow(view);
    });
    window->addAction(tr("Merge All Windows"), &m_delegate, [this] { m_delegate.mergeAllWindows(&m_window); });
}

void AppMenuBar::buildHelp(QMenuBar *bar)
{
    QMenu *help = bar->addMenu(tr("&Help"));
    AppCommands &commands = m_commands;
    help->addAction(tr("tallowPress Help"), &commands, [&commands] { commands.openUserGuide(); })
        ->setShortcut(CommandShortcuts::key(ShortcutCommand::userGuide));
    help->addAction(tr("Markdown Syntax Guide"), &commands, [&commands] { commands.openMarkdownSyntaxGuide(); });
    help->addSeparator();
    addWindowItem(help, tr("Keyboard Shortcuts"), ShortcutCommand::showKeyboardShortcuts,
                  [](WindowActions &actions) { actions.showKeyboardShortcuts(); });
    help->addAction(tr("Take the Tour"), &m_delegate, [this] { m_delegate.startTour(); });
    addWindowItem(help, tr("Show Welcome"), [](WindowActions &actions) { actions.showWelcome(); });
    addWindowItem(help, tr("What's New"), [](WindowActions &actions) { actions.showWhatsNew(); });
    help->addSeparator();
    help->addAction(tr("Send Feedback..."), &m_delegate, [this] { m_delegate.showFeedback(); });
    // Where other desktops keep an application menu: the program's own items
    // close the Help menu.
    help->addSeparator();
    help->addAction(tr("About tallowPress"), &commands, [&commands] { commands.showAboutWindow(); });
    // Decided once as the menu is built; no refresh touches this item, which fits a property
    // declared constant.
    help->addAction(tr("Check for Updates..."), &commands, [&commands] { commands.checkForUpdates(); })
        ->setEnabled(commands.updates().canCheckForUpdates());
}

void AppMenuBar::refreshWindowItems()
{
    const bool key = KeyWindowActions::instance().current() != nullptr;
    for (QAction *item : std::as_const(m_windowItems))
        item->setEnabled(key);
    // Has to follow the loop, which has just enabled this item along with the rest. With a key
    // window but no open vault, this line turns it off again.
    m_saveToVault->setEnabled(key && VaultManager::shared().isVaultOpen());
}

// The two halves are independent and may run in either order; each is also connected by itself to
// the signals that concern it.
void AppMenuBar::refresh()
{
    refreshWindowItems();
    refreshDocumentItems();
}

void AppMenuBar::refreshDocumentItems()
{
    const bool any = m_window.currentView() != nullptr;
    for (QAction *item : std::as_const(m_documentItems))
        item->setEnabled(any);
    // A sole tab has nothing to be separated from, so the item needs a second one.
    m_moveTab->setEnabled(m_window.tabCount() > 1);
    const MainWindowView *view = m_window.currentView();
    // An untitled document has an empty path, so the item stays disabled until the document has a
    // file.
    m_renameOrMove->setEnabled(view && !view->filePath().isEmpty());
    refreshFullScreenItem();
}

void AppMenuBar::refreshFullScreenItem()
{
    m_fullScreen->setText(m_window.isFullScreen() ? tr("Exit &Full Screen") : tr("Enter &Full Screen"));
}

bool AppMenuBar::eventFilter(QObject *watched, QEvent *event)
{
    // The event arrives after the state has changed, so isFullScreen() already gives the new
    // state.
    if (watched == &m_window && event->type() == QEvent::WindowStateChange)
        refreshFullScreenItem();
    // The base class returns false, so the window still gets the event itself.
    return QObject::eventFilter(watched, event);
}
