/*
 * Checks the menu bar of a document window from both sides: what the menus show, and what their
 * items and keys do to the window, its tabs and its files. Menus are turned into lines of text and
 * compared with expected lists, while keys go to the focused widget or the window as real key
 * events. Most results arrive through the event loop, so the tests wait for a condition before
 * they go on. Items act on the tab that KeyWindowActions holds as current, so tests with several
 * tabs or windows wait for it to change before pressing keys.
 */
#include "app/AppCommands.h"
#include "app/AppDelegate.h"
#include "app/DocumentWindow.h"
#include "app/InsertMenu.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/MarkdownEditorView.h"
#include "platform/UserDefaults.h"
#include "preview/RecentDocuments.h"
#include "preview/DocumentViewModel.h"
#include "preview/PreviewPaneView.h"
#include "window/ContentRow.h"
#include "window/EditorPane.h"
#include "window/MainWindowView.h"
#include "window/WindowNotices.h"
#include "window/PreviewPane.h"
#include "window/SlotHost.h"
#include "window/SharedWindowSettings.h"
#include "window/WindowActions.h"
#include "window/WindowState.h"

#include "ShownDocumentWindow.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Adds keyboard helpers to the shown window. Both work through the real focus, so a key can be
// taken by the focused widget before a menu sees it, just as in use.
struct MenuWindow : ShownDocumentWindow
{
    // Keys as a user types them, to whatever has the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // With no focus widget the key goes to the window itself, where the menu shortcuts can
        // still pick it up.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keyClick(target, key, modifiers);
    }
    void focusEditor(MainWindowView *tab, const QString &text)
    {
        // Replaces the text and puts an empty selection at position 0, so that a command run twice
        // after this call starts from the same state both times. The wait matters because press()
        // looks up the focus widget at the moment it is called.
        tab->editor()->setContent(text);
        tab->editorCoordinator()->textView()->setFocus();
        tab->editorCoordinator()->setSelectedRange({0, 0});
        EXPECT_TRUE(waitUntil([&] { return tab->editorCoordinator()->textView()->hasFocus(); }));
    }
};

// A menu as text, one line an item: "-" for a separator, "title [key]",
// "title >" for a submenu.
QStringList outline(const QMenu *menu)
{
    // Only one level is listed. A submenu shows up as its title with " >" and has to be outlined
    // by a call of its own.
    QStringList lines;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator()) {
            lines.append(QStringLiteral("-"));
            continue;
        }
        // Qt writes a literal ampersand as "&&", so "Links && Media" becomes "Links & Media" here.
        // A single "&" marks the mnemonic and stays, as in "Select &All". text() returns a copy,
        // so the action keeps its title.
        QString line = action->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
        if (action->menu())
            line += QStringLiteral(" >");
        if (!action->shortcut().isEmpty())
            line += QStringLiteral(" [%1]").arg(action->shortcut().toString(QKeySequence::PortableText));
        lines.append(line);
    }
    return lines;
}

// Looks at the direct entries of the menu only, comparing titles the way outline() prints them. It
// returns null when none matches, and outline() needs a real menu, so the title must be exact,
// mnemonic included.
QMenu *submenu(const QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions())
        if (action->menu() && action->text().replace(QStringLiteral("&&"), QStringLiteral("&")) == title)
            return action->menu();
    return nullptr;
}

// Compares the raw text, unlike submenu(): a mnemonic or a doubled ampersand must be spelled out
// in the title. Null means no match on this level.
QAction *item(const QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

} // namespace

// Pins the titles, order, separators and keys of the menus. A changed item or shortcut has to be
// changed here as well.
TEST(WindowMenusTest, GroupsFollowTheTables)
{
    MenuWindow w;
    QStringList menus;
    // Top-level titles are read raw, so the expected list also fixes the mnemonic letters.
    for (QAction *action : w.window->menuBar()->actions())
        menus.append(action->text());
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "F&ormat", "&View", "&Insert", "&Window", "&Help"}));

    EXPECT_EQ(outline(w.menu("&View")),
              (QStringList{"Enter &Full Screen [F11]", "-", "Editor Only [Ctrl+1]", "Split View [Ctrl+2]",
                           "Preview Only [Ctrl+3]", "-", "Toggle Preview [Ctrl+\\]", "-",
                           "Toggle PDF Preview [Ctrl+Shift+P]", "-", "Toggle Focus Mode [Ctrl+Shift+F]", "-",
                           "Toggle Outline [Ctrl+Shift+O]", "-", "Disable Syntax Highlighting [Ctrl+Shift+H]"}));
    const QStringList edit = outline(w.menu("&Edit"));
    const QStringList find = {"-", "Find... [Ctrl+F]", "Find and Replace... [Ctrl+Alt+F]", "-"};
    // Takes the four lines after Select All, so the find items are checked in place without
    // listing the whole Edit menu. If Select All were missing, indexOf would give -1 and the slice
    // would start at the top of the menu.
    EXPECT_EQ(edit.mid(edit.indexOf("Select &All [Ctrl+A]") + 1, 4), find);
    EXPECT_EQ(outline(w.menu("F&ormat")), (QStringList{"Increase Font Size [Ctrl++]", "Decrease Font Size [Ctrl+-]",
                                                        "Reset Font Size [Ctrl+0]"}));
    EXPECT_EQ(outline(w.menu("&Help")),
              (QStringList{"tallowPress Help [F1]", "Markdown Syntax Guide", "-", "Keyboard Shortcuts [Ctrl+?]",
                           "Take the Tour", "Show Welcome", "What's New", "-", "Send Feedback...", "-",
                           "About tallowPress", "Check for Updates..."}));

    QMenu *insert = w.menu("&Insert");
    EXPECT_EQ(outline(insert),
              (QStringList{"Bold [Ctrl+B]", "Italic [Ctrl+I]", "Inline Code [Ctrl+`]", "Link [Ctrl+K]",
                           "Image [Ctrl+Shift+K]", "-", "Headings >", "Formatting >", "Lists >", "Links & Media >",
                           "-", "Code Block", "Blockquote", "Horizontal Rule", "Page Break", "-", "Table",
                           "Footnote", "-", "Table of Contents [Ctrl+Shift+T]", "-", "Diagrams >", "-",
                           "CSS Styles >"}));
    EXPECT_EQ(outline(submenu(insert, "Headings")),
              (QStringList{"Heading 1 [Ctrl+Alt+1]", "Heading 2 [Ctrl+Alt+2]", "Heading 3 [Ctrl+Alt+3]", "Heading 4",
                           "Heading 5", "Heading 6"}));
    EXPECT_EQ(outline(submenu(insert, "Formatting")),
              (QStringList{"Bold", "Italic", "Bold Italic", "Strikethrough", "Inline Code", "Highlight"}));
    EXPECT_EQ(outline(submenu(insert, "Lists")), (QStringList{"Bullet List", "Numbered List", "Task List"}));
    EXPECT_EQ(outline(submenu(insert, "Links & Media")),
              (QStringList{"Link", "Image", "-", "HTML Image", "HTML Image (Sized)"}));
    EXPECT_EQ(outline(submenu(insert, "Diagrams")),
              (QStringList{"Flowchart", "Sequence Diagram", "Class Diagram", "State Diagram", "ER Diagram",
                           "Gantt Chart", "Pie Chart", "Mind Map", "Timeline", "-", "Git Graph", "XY Chart",
                           "C4 Diagram", "Sankey Diagram", "Quadrant Chart", "Kanban Board", "Tree Map"}));
    QMenu *css = submenu(insert, "CSS Styles");
    EXPECT_EQ(outline(css), (QStringList{"Text Color >", "Highlight Background", "-", "Text Size >",
                                         "Text Alignment >", "-", "Underline", "Box / Border"}));
    EXPECT_EQ(outline(submenu(css, "Text Color")), (QStringList{"Red", "Blue", "Green", "-", "Custom Color..."}));

    // 58 inserting items over 53 snippets.
    int items = 0;
    // A set keeps one entry per snippet however many menu items insert it. The gap of five between
    // the two totals matches the five titles listed twice above: Bold, Italic and Inline Code
    // again under Formatting, Link and Image again under Links & Media.
    QSet<MarkdownInsertItem> snippets;
    // A std::function rather than auto, because the lambda calls itself by name for nested
    // entries.
    std::function<void(const QList<InsertMenuEntry> &)> count = [&](const QList<InsertMenuEntry> &entries) {
        for (const InsertMenuEntry &entry : entries) {
            if (entry.kind == InsertMenuEntry::Kind::item) {
                ++items;
                snippets.insert(entry.item);
            }
            // Runs for entries of every kind, so items are found at any depth. An entry without
            // children ends the recursion.
            count(entry.children);
        }
    };
    count(InsertMenu::entries());
    EXPECT_EQ(items, 58);
    EXPECT_EQ(snippets.size(), 53);
}

// Gathers every key bound by an action or a QShortcut in the window and expects one owner for
// each. When two enabled bindings share a key in the same context, Qt reports it as ambiguous and
// triggers neither, so a duplicate would silently disable both.
TEST(WindowMenusTest, NoKeyOfADocumentWindowIsBoundTwice)
{
    MenuWindow w;
    w.view->state()->setShowSearchBar(true); // Escape is bound while the bar shows
    QMap<int, QStringList> owners;
    const auto record = [&](const QKeySequence &sequence, const QString &owner) {
        // Only the first key of a sequence is recorded, combined with its modifiers into one
        // integer that serves as the map key.
        if (!sequence.isEmpty())
            owners[sequence[0].toCombined()].append(owner);
    };
    // Finds the actions that are children of the window at any depth. The walk through the menus
    // below adds those that can be reached from the menu bar whatever their parent is.
    QList<QAction *> actions = w.window->findChildren<QAction *>();
    std::function<void(QMenu *)> collect = [&](QMenu *menu) {
        for (QAction *action : menu->actions()) {
            actions.append(action);
            if (action->menu())
                collect(action->menu());
        }
    };
    for (QAction *top : w.window->menuBar()->actions())
        if (top->menu())
            collect(top->menu());
    // An action found by both searches would otherwise be recorded twice and look like a clash
    // with itself.
    QSet<QAction *> seen;
    for (QAction *action : std::as_const(actions)) {
        if (seen.contains(action))
            continue;
        seen.insert(action);
        // shortcuts() includes the alternative keys, which can clash just as the first one shown
        // in the menu can.
        for (const QKeySequence &sequence : action->shortcuts())
            record(sequence, action->text());
    }
    // QShortcut objects are not actions, so the search above misses them. Their owner name is made
    // from the key, to be readable in a failure message.
    for (QShortcut *shortcut : w.window->findChildren<QShortcut *>())
        record(shortcut->key(), QStringLiteral("shortcut %1").arg(shortcut->key().toString()));
    // Guards against an empty or half-filled map, with which the loop below would pass without
    // checking much.
    ASSERT_GT(owners.size(), 40);
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        EXPECT_EQ(it.value().size(), 1) << QKeySequence(it.key()).toString().toStdString() << ": "
                                        << it.value().join(", ").toStdString();
}

// Two tabs hold the same text, so a command that reached the wrong one would show. Then the
// settings window takes over, and the items that need a document must be disabled.
TEST(WindowMenusTest, ItemsReachOnlyTheKeyTabAndWaitWhileTheSettingsWindowIsActive)
{
    MenuWindow w;
    MainWindowView *first = w.view;
    MainWindowView *second = w.delegate.openUntitled();
    ASSERT_TRUE(waitUntil([&] { return second->editorCoordinator() && second->windowActions(); }));
    // The new tab's actions become current through the event loop. Without this wait the key below
    // could still reach the first tab.
    ASSERT_TRUE(waitUntil([&] { return KeyWindowActions::instance().current() == second->windowActions(); }));

    w.focusEditor(second, QStringLiteral("title"));
    first->editor()->setContent(QStringLiteral("title"));
    w.press(Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(first->text(), QStringLiteral("title"));
    EXPECT_TRUE(second->text().startsWith(QStringLiteral("## "))) << second->text().toStdString();

    QAction *heading = item(submenu(w.menu("&Insert"), "Headings"), QStringLiteral("Heading 2"));
    QAction *bold = item(w.menu("&Insert"), QStringLiteral("Bold"));
    QAction *find = item(w.menu("&Edit"), QStringLiteral("Find..."));
    QAction *shortcuts = item(w.menu("&Help"), QStringLiteral("Keyboard Shortcuts"));
    QAction *guide = item(w.menu("&Help"), QStringLiteral("tallowPress Help"));
    // The pointers are used without further checks below, so a renamed item has to stop the test
    // here.
    ASSERT_TRUE(heading && bold && find && shortcuts && guide);
    EXPECT_TRUE(bold->isEnabled());

    w.delegate.showSettings();
    ASSERT_TRUE(waitUntil([&] { return KeyWindowActions::instance().current() == nullptr; }));
    // For Headings the entry that opens the submenu is checked, since that is what the user sees
    // greyed out in the Insert menu.
    for (QAction *windowItem : {bold, submenu(w.menu("&Insert"), "Headings")->menuAction(), find, shortcuts})
        EXPECT_FALSE(windowItem->isEnabled()) << windowItem->text().toStdString();
    EXPECT_TRUE(guide->isEnabled()) << "the guide needs no document window";
    const QString before = second->text();
    // trigger() does nothing on a disabled action, so the text must stay as it was.
    bold->trigger();
    EXPECT_EQ(second->text(), before);
    // Closes the settings window, and whatever else is visible besides document windows, so that
    // it doesn't stay active into the next test.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (!qobject_cast<DocumentWindow *>(top) && top->isVisible())
            top->close();
}

// The focused text widget sees a key before the menus do and has bindings of its own; on some
// platforms Qt's text widgets use Ctrl+K to delete to the end of the line. The key must give the
// same text as calling the command directly.
TEST(WindowMenusTest, CommandKeysWinOverTheEditorsOwnBindings)
{
    MenuWindow w;
    const QString original = QStringLiteral("first line\nsecond line");
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        MarkdownInsertItem item;
    };
    const QList<Case> cases = {
        {Qt::Key_K, Qt::ControlModifier, MarkdownInsertItem::link},
        {Qt::Key_B, Qt::ControlModifier, MarkdownInsertItem::bold},
        {Qt::Key_I, Qt::ControlModifier, MarkdownInsertItem::italic},
        {Qt::Key_QuoteLeft, Qt::ControlModifier, MarkdownInsertItem::inlineCode},
        {Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, MarkdownInsertItem::image},
        {Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier, MarkdownInsertItem::tableOfContents},
    };
    // Each case runs twice from the same text and cursor, once by key and once through
    // insertMarkdown().
    for (const Case &c : cases) {
        SCOPED_TRACE(MarkdownInsertItems::toRaw(c.item).toStdString());
        w.focusEditor(w.view, original);
        w.press(c.key, c.modifiers);
        const QString byKey = w.view->text();
        w.focusEditor(w.view, original);
        w.view->windowActions()->insertMarkdown(c.item);
        // Without this check the comparison below would also pass if neither way had changed
        // anything.
        EXPECT_NE(byKey, original);
        EXPECT_EQ(byKey, w.view->text());
    }
}

// Covers the font size commands, then their keys, then the view modes. The size lives in settings
// shared by the windows, so the starting value is kept and put back after the last font check.
TEST(WindowMenusTest, FontStepsTogglePreviewAndTheirKeys)
{
    MenuWindow w;
    SharedWindowSettings &shared = *w.view->sharedSettings();
    WindowActions &actions = *w.view->windowActions();
    const double restore = shared.editor().fontSize;

    // Start, step and expected size. A step is one point and keeps a fraction, so 13.5 becomes
    // 14.5. Results stay within 8 and 32: 31.5 stops at 32, and 40, already beyond the limit, is
    // brought down to 32. Reset gives 14 from any of the starts listed.
    const QList<std::tuple<double, char, double>> fontSteps = {
        {31.5, '+', 32}, {32, '+', 32}, {40, '+', 32}, {13.5, '+', 14.5}, {9, '-', 8},
        {8.5, '-', 8},   {8, '-', 8},   {13.5, '-', 12.5}, {27, '0', 14}, {8, '0', 14},
    };
    for (const auto &[from, step, expected] : fontSteps) {
        shared.setEditorFontSize(from);
        if (step == '+')
            actions.increaseFontSize();
        else if (step == '-')
            actions.decreaseFontSize();
        else
            actions.resetFontSize();
        // Comparing doubles exactly works here because whole and half values have exact binary
        // forms.
        EXPECT_EQ(shared.editor().fontSize, expected) << from << ' ' << step;
    }

    // Every window follows the shared size.
    MainWindowView *other = w.delegate.openUntitled();
    ASSERT_TRUE(waitUntil([&] { return other->windowActions() != nullptr; }));
    // The tab just opened may have become current, so the first one is brought back before its
    // keys are tested.
    w.window->tabs()->setCurrentWidget(w.view);
    ASSERT_TRUE(waitUntil([&] { return KeyWindowActions::instance().current() == w.view->windowActions(); }));
    shared.setEditorFontSize(14);
    w.focusEditor(w.view, QStringLiteral("text"));
    // The rows form a chain that starts at the 14 set above: 15, 16, 17, 16, 15, then reset to 14.
    // A row moved or removed changes what the following ones must expect.
    const QList<std::tuple<Qt::Key, Qt::KeyboardModifiers, double>> keys = {
        {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 15}, // "+" on a US keyboard is Shift+=
        {Qt::Key_Equal, Qt::ControlModifier, 16},
        {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, 17},
        {Qt::Key_Minus, Qt::ControlModifier, 16},
        {Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, 15},
        {Qt::Key_0, Qt::ControlModifier, 14},
    };
    for (const auto &[key, modifiers, expected] : keys) {
        w.press(key, modifiers);
        EXPECT_EQ(shared.editor().fontSize, expected) << QKeySequence(key | modifiers).toString().toStdString();
        // The second tab may follow later, hence the wait. The value is copied into the lambda by
        // name because C++17 does not let a lambda capture a structured binding directly.
        EXPECT_TRUE(waitUntil([&, expected = expected] { return other->sharedSettings()->editor().fontSize == expected; }));
    }
    shared.setEditorFontSize(8);
    w.press(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(shared.editor().fontSize, 8) << "the menu's floor holds for the key";
    shared.setEditorFontSize(restore);

    WindowState &state = *w.view->state();
    // Split goes to the editor alone, and editor or preview alone goes to split. The unknown value
    // "sideways" is treated like split and ends at the editor.
    const QList<std::pair<QString, QString>> toggles = {
        {"split", "editor"}, {"editor", "split"}, {"preview", "split"}, {"sideways", "editor"}};
    for (const auto &[from, to] : toggles) {
        state.setViewModeRawValue(from);
        actions.togglePreview();
        EXPECT_EQ(state.viewModeRawValue(), to) << from.toStdString();
    }
    state.setViewModeRawValue(QStringLiteral("preview"));
    w.focusEditor(w.view, QStringLiteral("text"));
    // Starts from preview, so the key has to bring the editor back beside it. The three mode keys
    // after it are pressed in the order 1, 3, 2, so that each must change the mode and none can
    // pass on the value left by the one before.
    w.press(Qt::Key_Backslash, Qt::ControlModifier);
    EXPECT_EQ(state.viewModeRawValue(), QStringLiteral("split"));
    w.press(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(state.viewModeRawValue(), QStringLiteral("editor"));
    w.press(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(state.viewModeRawValue(), QStringLiteral("preview"));
    w.press(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(state.viewModeRawValue(), QStringLiteral("split"));
}

// Both help keys are pressed with the focus in the editor, where the user is likely to be. The
// second half checks the guide's tab, which opens in the same window.
TEST(WindowMenusTest, HelpKeysOpenTheGuideAndTheShortcutsSheet)
{
    MenuWindow w;
    ASSERT_FALSE(AppCommands::userGuidePath().isEmpty());
    w.focusEditor(w.view, QStringLiteral("text"));
    // Ctrl+Shift+/ as a US keyboard delivers it.
    w.press(Qt::Key_Question, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(w.view->state()->showKeyboardShortcuts());

    w.press(Qt::Key_F1);
    MainWindowView *guide = nullptr;
    // The tab is recognised by its absolute path, not its title, so the title checks below are
    // independent of how it was found. The pointer is set inside the wait and is valid once that
    // succeeds.
    ASSERT_TRUE(waitUntil([&] {
        for (MainWindowView *tab : w.window->views())
            if (tab->filePath() == QFileInfo(AppCommands::userGuidePath()).absoluteFilePath())
                guide = tab;
        return guide != nullptr;
    }));
    EXPECT_EQ(guide->documentTitle(), QStringLiteral("tallowPress User Guide"));
    EXPECT_EQ(w.window->tabs()->tabText(w.window->tabs()->indexOf(guide)), QStringLiteral("tallowPress User Guide"));
    EXPECT_TRUE(guide->text().contains(QStringLiteral("Ctrl+F")));

    // The installed guide is only read, and is none of the user's recent
    // documents.
    const QString before = guide->text();
    EXPECT_TRUE(guide->editor()->textView()->isReadOnly());
    guide->editor()->textView()->setFocus();
    // Typing is tried for real as well, since the unsaved flag must stay down along with the text.
    QTest::keyClicks(guide->editor()->textView(), QStringLiteral("typed"));
    EXPECT_EQ(guide->text(), before);
    EXPECT_FALSE(guide->state()->hasUnsavedChanges());
    EXPECT_FALSE(RecentDocuments(w.defaults).paths().contains(guide->filePath()));
}

// Builds its own delegate and opens three files, so that nothing has touched a menu before the
// first key. This catches items whose enabled state would be set only when their menu is about to
// show.
TEST(WindowMenusTest, EveryKeyedItemWorksInAFreshWindowBeforeAnyMenuWasShown)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("s.ini")));
    AppDelegate delegate(defaults);
    QStringList paths;
    for (const char *name : {"a.md", "b.md", "c.md"}) {
        paths.append(dir.filePath(QString::fromLatin1(name)));
        QFile file(paths.constLast());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("text") == 4);
    }
    const QList<MainWindowView *> views = delegate.openFiles(paths);
    ASSERT_EQ(views.size(), 3);
    // Reads the file from disk rather than the view, so it proves that a save happened. A file
    // that can't be opened gives an empty string, which fails the comparisons.
    const auto fileText = [&](int index) {
        QFile file(paths.at(index));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // Keys work only when three things have happened: the window is active, the view has its
    // editor, and the view's actions are the current ones.
    const auto ready = [](DocumentWindow *window, MainWindowView *view) {
        return waitUntil([=] {
            return window->isActiveWindow() && view->editorCoordinator()
                   && KeyWindowActions::instance().current() == view->windowActions();
        });
    };
    // The cursor of a freshly opened file is at the start, so "text" becomes "more text". The
    // unsaved flag shows that there is something for the save key to write.
    const auto typeInto = [](MainWindowView *view) {
        view->editor()->textView()->setFocus();
        QTest::keyClicks(view->editor()->textView(), QStringLiteral("more "));
        EXPECT_TRUE(view->state()->hasUnsavedChanges());
    };

    DocumentWindow *window = delegate.windows().constFirst();
    // The file opened last is the tab in front, hence the last view.
    ASSERT_TRUE(ready(window, views[2]));
    for (QAction *action : window->menuBar()->findChildren<QAction *>()) {
        if (!action->shortcut().isEmpty()) {
            EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
        }
    }

    // Keys as the user presses them, on the window, no menu ever opened.
    typeInto(views[2]);
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(fileText(2), QStringLiteral("more text"));
    EXPECT_FALSE(views[2]->state()->hasUnsavedChanges());

    bool askedWhere = false;
    // The Save As dialog blocks inside the key press below, so its handler must be queued first
    // and runs in the dialog's own event loop. It waits for the dialog and then queues the
    // rejection, which runs after this callback has returned.
    QTimer::singleShot(0, [&] {
        askedWhere = waitUntil([] { return qobject_cast<QFileDialog *>(QApplication::activeModalWidget()); });
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    });
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(askedWhere) << "Save As asks where";
    window->activateWindow(); // the offscreen desktop gives no window the focus back
    ASSERT_TRUE(ready(window, views[2]));

    // The text is saved by now, so the tab can close without a question: three tabs become two.
    QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return window->tabCount() == 2; }));

    // A tab moved to a window of its own: that window's keys work at once.
    delegate.moveTabToNewWindow(views[1]);
    auto *moved = qobject_cast<DocumentWindow *>(views[1]->window());
    // The view must now sit in a different window. Otherwise the checks below would only test the
    // old window again.
    ASSERT_TRUE(moved && moved != window);
    moved->activateWindow();
    ASSERT_TRUE(ready(moved, views[1]));
    typeInto(views[1]);
    QTest::keyClick(moved, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(fileText(1), QStringLiteral("more text"));

    // The windows go here, before the delegate, the settings and the temporary folder they were
    // opened with leave the scope.
    for (DocumentWindow *open : delegate.windows())
        delete open;
}

// A new tab opens with the template cards over its editor; what the user
// types goes into the editor all the same, and the cards make way.
TEST(WindowMenusTest, KeysTypedOverTheTemplateCardsGoIntoTheNewDocument)
{
    MenuWindow w;
    w.press(Qt::Key_T, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return w.window->tabCount() == 2; }));
    MainWindowView *tab = w.window->currentView();
    ASSERT_NE(tab, w.view);
    ASSERT_TRUE(waitUntil([&] { return tab->editorCoordinator() != nullptr; }));
    EditorPane *pane = tab->editorPane();
    ASSERT_TRUE(waitUntil([&] { return pane->templatePicker()->isVisible(); }));
    // The heart of the test: the cards are visible, yet the text view underneath holds the focus,
    // so typing needs no click first.
    ASSERT_TRUE(waitUntil([&] { return pane->editor()->textView()->hasFocus(); }));

    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc def"));
    EXPECT_EQ(tab->text(), QStringLiteral("abc def"));
    EXPECT_FALSE(pane->templatePicker()->isVisible());

    // Another new tab: a click beside the cards is a click in the editor.
    w.press(Qt::Key_T, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return w.window->tabCount() == 3; }));
    MainWindowView *third = w.window->currentView();
    ASSERT_TRUE(waitUntil([&] { return third->editorCoordinator() != nullptr; }));
    SlotHost *picker = third->editorPane()->templatePicker();
    ASSERT_TRUE(waitUntil([&] { return picker->isVisible(); }));
    third->editorPane()->editor()->textView()->clearFocus(); // the focus anywhere else
    // Clicks in the middle near the bottom, ten pixels above the edge, where no card lies. For a
    // picker of 800 by 600 that is the point (400, 590).
    QTest::mouseClick(picker->content(), Qt::LeftButton, {}, QPoint(picker->width() / 2, picker->height() - 10));
    EXPECT_FALSE(picker->isVisible());
    EXPECT_TRUE(third->editorPane()->editor()->textView()->hasFocus());
    // The click may only dismiss the cards and move the focus; it must not put anything into the
    // document.
    EXPECT_TRUE(third->text().isEmpty());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
    EXPECT_EQ(third->text(), QStringLiteral("x"));
    // Emptied again after holding something, the document offers the cards.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_TRUE(waitUntil([&] { return picker->isVisible(); }));
}

TEST(WindowMenusTest, MenusSayWhatTheyDoAndWhenTheyCannot)
{
    MenuWindow w;
    QMenu *view = w.menu("&View");
    QMenu *file = w.menu("&File");
    QMenu *window = w.menu("&Window");
    QMenu *help = w.menu("&Help");
    ASSERT_TRUE(view && file && window && help);

    // Full screen: F11 both ways, and the item says which way it goes.
    QAction *fullScreen = view->actions().constFirst();
    EXPECT_EQ(fullScreen->shortcut(), QKeySequence(Qt::Key_F11));
    EXPECT_EQ(fullScreen->text(), QStringLiteral("Enter &Full Screen"));
    w.press(Qt::Key_F11);
    ASSERT_TRUE(waitUntil([&] { return w.window->isFullScreen(); }));
    // Sends the signal a menu gives before it opens, so its items are brought up to date without a
    // popup that would take the keyboard.
    Q_EMIT view->aboutToShow();
    EXPECT_EQ(fullScreen->text(), QStringLiteral("Exit &Full Screen"));
    w.press(Qt::Key_F11);
    ASSERT_TRUE(waitUntil([&] { return !w.window->isFullScreen(); }));
    // No signal is sent this time, so the title has to follow the window's state on its own.
    EXPECT_EQ(fullScreen->text(), QStringLiteral("Enter &Full Screen"));

    // The previous tab's keys read as they are pressed.
    EXPECT_EQ(item(window, QStringLiteral("Show Previous Tab"))->shortcut().toString(QKeySequence::PortableText),
              QStringLiteral("Ctrl+Shift+Tab"));

    // Rename/Move needs a file: an untitled document has none yet.
    QAction *rename = item(file, QStringLiteral("Rename/Move..."));
    // The item's state is worked out when the menu is about to show, so the signal is sent before
    // each of the two checks.
    Q_EMIT file->aboutToShow();
    EXPECT_FALSE(rename->isEnabled());
    const QString path = w.dir.filePath(QStringLiteral("named.md"));
    QFile named(path);
    ASSERT_TRUE(named.open(QIODevice::WriteOnly) && named.write("# Named\n") == 8);
    // Closing writes out what QFile still buffers. Opened earlier, the document could find the
    // file empty.
    named.close();
    ASSERT_EQ(w.delegate.openFiles({path}).size(), 1);
    ASSERT_EQ(w.window->currentView()->filePath(), path);
    Q_EMIT file->aboutToShow();
    EXPECT_TRUE(rename->isEnabled());

    // No browser to show the syntax guide: the window says so.
    w.delegate.commands().setUrlOpener([](const QUrl &) { return false; });
    item(help, QStringLiteral("Markdown Syntax Guide"))->trigger();
    MainWindowView *shown = w.window->currentView();
    ASSERT_TRUE(shown->state()->vaultNotification().has_value());
    EXPECT_TRUE(shown->state()->vaultNotification()->contains(QStringLiteral("No web browser")));
    // Long enough to be read: it stays until dismissed.
    QTest::qWait(WindowNotices::VaultNotificationMs + 500);
    // The wait ran half a second past VaultNotificationMs, so a notice limited to that time would
    // be gone by now.
    EXPECT_TRUE(shown->state()->vaultNotification().has_value());
}

// New Document and New Tab both open an untitled tab of this window, as
// windows that always join tabs do; no second window opens.
TEST(WindowMenusTest, NewDocumentAndNewTabOpenATabOfThisWindow)
{
    MenuWindow w;
    w.press(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return w.window->tabCount() == 2; }));
    // The tab count alone would not notice an extra window, so the windows are counted after both
    // keys.
    EXPECT_EQ(w.delegate.windows().size(), 1);
    MainWindowView *made = w.window->currentView();
    EXPECT_NE(made, w.view);
    EXPECT_TRUE(made->filePath().isEmpty());
    w.press(Qt::Key_T, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return w.window->tabCount() == 3; }));
    EXPECT_EQ(w.delegate.windows().size(), 1);
}

// A window narrowed to half of a 1280 px screen: what does not fit gives way,
// and the user still types and previews.
TEST(WindowMenusTest, AWindowNarrowedTo640StillTypesAndPreviews)
{
    MenuWindow w;
    // Both side columns are switched on first, so that the narrow window has more to show than it
    // can hold.
    w.view->state()->setShowOutlineSidebar(true);
    w.view->state()->setShowSidebar(true);
    w.window->resize(640, 700);
    // Qt does not shrink a window below its minimum size, so a layout that demands more than 640
    // pixels fails here. The message prints that minimum to show by how much.
    ASSERT_TRUE(waitUntil([&] { return w.window->width() <= 640; }))
        << w.window->width() << " (minimum " << w.window->minimumSizeHint().width() << ")";
    ContentRow *row = w.view->contentRow();
    // The row gets its new width when the layout runs, which can be after the window has changed
    // size.
    ASSERT_TRUE(waitUntil([&] { return row->width() <= 640 && w.view->editorPane()->isVisible(); }));
    // The preview gives way, then the outline; the side column still shows.
    EXPECT_TRUE(row->sideColumn()->isVisible());
    EXPECT_FALSE(row->outline()->isVisible());
    EXPECT_FALSE(w.view->previewPane()->isVisible()) << "the split shows the editor alone";
    // Being visible is not enough: a column could still be cut off at the right edge, so its
    // geometry is checked against the row.
    EXPECT_LE(w.view->editorPane()->geometry().right(), row->width());
    EXPECT_LE(row->sideColumn()->geometry().right(), row->width());

    // Real keys into the editor: the picker makes way as the text comes.
    w.view->editorPane()->focusEditorAtEnd();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("# Narrow note"));
    EXPECT_EQ(w.view->text(), QStringLiteral("# Narrow note"));

    w.press(Qt::Key_3, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return w.view->previewPane()->isVisible(); }));
    EXPECT_FALSE(w.view->editorPane()->isVisible());
    // The preview is rendered in the background and may need the web engine to start, hence the
    // limit of 30 seconds.
    EXPECT_TRUE(waitUntil(
        [&] { return w.view->viewModel()->renderedHTML().contains(QStringLiteral("Narrow note")); }, 30000));
    EXPECT_LE(w.view->preview()->webView()->width(), 640);

    // Wide again: every column the state asks for comes back.
    w.press(Qt::Key_2, Qt::ControlModifier);
    w.window->resize(1600, 800);
    // Narrowing must only hide columns and leave the two flags set at the start alone. Since
    // nothing here sets them again, the columns return only if they survived.
    EXPECT_TRUE(waitUntil([&] { return row->sideColumn()->isVisible() && row->outline()->isVisible(); }));
    EXPECT_TRUE(w.view->previewPane()->isVisible());
}
