/*
 * Tests the toolbar and its pickers and menus without a document window. Inputs go in through
 * setInputs, and what the controls ask for comes out through callbacks that a Recorder turns into
 * strings, so a test compares one ordered list of calls. Nothing feeds those calls back into the
 * inputs, which is why a control keeps acting on the state it was last given. Some tests touch
 * shared objects such as the custom themes, the standard defaults and the key window's actions,
 * and put them back before they end.
 */
#include "chrome/SpotlightAnchors.h"
#include "chrome/ToolbarButtons.h"
#include "chrome/ToolbarMenus.h"
#include "chrome/ToolbarPickers.h"
#include "chrome/ToolbarView.h"
#include "document/CustomThemeManager.h"
#include "document/ThemeManager.h"
#include "platform/Icons.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/UserDefaults.h"
#include "window/WindowActions.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What the window would do, recorded: every binding write and action call.
struct Recorder
{
    // Kept in call order, so comparing the whole list also proves that nothing extra was called.
    QStringList calls;
    // The callbacks hold a pointer to this recorder, so it must outlive the toolbar that receives
    // them. In the fixture it is a member, while each toolbar is a local of the test body.
    ToolbarView::Actions actions()
    {
        // Filled by position: the order here must match the order of the fields in
        // ToolbarView::Actions. Several entries share a signature, so two swapped ones would still
        // compile and only show up as wrong strings. A bool is written as a number, giving
        // "scrollSync:0" or "scrollSync:1".
        return {
            [this](const DocumentTheme &theme) { calls << "theme:" + theme.id; },
            [this](ViewMode mode) { calls << "viewMode:" + toRaw(mode); },
            [this](bool on) { calls << QStringLiteral("scrollSync:%1").arg(on); },
            [this](bool on) { calls << QStringLiteral("lineBased:%1").arg(on); },
            [this](bool on) { calls << QStringLiteral("shortcuts:%1").arg(on); },
            [this] { calls << "export"; },
            [this] { calls << "folderAccess"; },
            [this] { calls << "focus"; },
            [this] { calls << "ai"; },
            [this] { calls << "vault"; },
            [this] { calls << "settings"; },
            [this] { calls << "newTab"; },
        };
    }
};

// Gives each test its own settings file and recorder, so a highlighting switch pressed in one test
// cannot be seen by the next.
class ToolbarViewTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Built from dir, so it must be declared after it. Members are destroyed in reverse, which
    // also means the settings are gone before the folder is deleted.
    UserDefaults settings{dir.filePath("settings.ini")};
    Recorder recorder;

    ToolbarView::Inputs inputs()
    {
        ToolbarView::Inputs in;
        // The one field set here; tests start from this and change just the flags they are about.
        in.selectedTheme = ThemeManager::defaultTheme();
        return in;
    }

    // The toolbar's items, left to right, by what they are.
    // Shown as wide as a window that holds every item: nothing is folded.
    static void showWide(ToolbarView &toolbar)
    {
        toolbar.resize(1600, 40);
        toolbar.show();
    }

    // Names each item by casting its widget. The special types are tried first and ToolbarButton
    // last, where the icon name tells the buttons apart; a widget that fits none of them is
    // reported as "spacer".
    static QStringList items(ToolbarView &toolbar)
    {
        QStringList names;
        for (QAction *action : toolbar.actions()) {
            QWidget *widget = toolbar.widgetForAction(action);
            // "»" shows only while the toolbar folds items away.
            if (widget == toolbar.foldedItemsButton())
                continue;
            if (qobject_cast<ToolbarDivider *>(widget))
                names << "|";
            else if (qobject_cast<ViewModePicker *>(widget))
                names << "viewMode";
            else if (qobject_cast<EditorControlsGroup *>(widget))
                names << "editorControls";
            else if (qobject_cast<ThemePicker *>(widget))
                names << "theme";
            else if (qobject_cast<ExportButton *>(widget))
                names << "export";
            else if (auto *button = qobject_cast<ToolbarButton *>(widget))
                names << button->iconName();
            else
                names << "spacer";
        }
        return names;
    }
};

} // namespace

TEST_F(ToolbarViewTest, ItemsInOrderWithTheNineAnchors)
{
    ToolbarView toolbar(recorder.actions(), settings);
    toolbar.setInputs(inputs());
    EXPECT_EQ(items(toolbar), (QStringList{"folder", "sparkles", "|", "viewMode", "|", "editorControls", "spacer",
                                           "theme", "export", "|", "questionmark.circle", "eyeglasses", "plus"}));
    // Sorted because ids() is compared as a sorted list. This checks which anchors exist, while
    // the item list above checks their order. The editor controls hold two of the nine (scroll
    // sync and highlighting), and dividers, spacer and the new-tab button hold none.
    QStringList expected = ToolbarView::anchorIds();
    expected.sort();
    EXPECT_EQ(toolbar.anchors().ids(), expected);
    EXPECT_EQ(ToolbarView::anchorIds().size(), 9);

    // Tooltips name the Linux keys from the shared table.
    const auto *focus = qobject_cast<ToolbarButton *>(toolbar.anchors().widget("toolbar.focus"));
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus->toolTip(), QStringLiteral("Focus Mode (Ctrl+Shift+F)"));
    EXPECT_EQ(toolbar.anchors().widget("toolbar.ai")->toolTip(), QStringLiteral("AI Workspace (Ctrl+Shift+A)"));
    EXPECT_EQ(toolbar.anchors().widget("toolbar.help")->toolTip(), QStringLiteral("Keyboard shortcuts (Ctrl+?)"));
    EXPECT_EQ(toolbar.anchors().widget("toolbar.export")->toolTip(), QStringLiteral("Export document (Ctrl+Shift+E)"));
}

TEST_F(ToolbarViewTest, EveryControlActsThroughTheWindow)
{
    ToolbarView toolbar(recorder.actions(), settings);
    auto in = inputs();
    in.scrollSyncEnabled = true;
    in.useLineBasedScrollSync = false;
    in.hasFileURL = true;
    toolbar.setInputs(in);
    // The clicks below need widgets that are laid out and visible, so the toolbar is made wide
    // enough that no control is folded away.
    showWide(toolbar);
    auto &anchors = toolbar.anchors();
    // The group has no anchor of its own; it is reached as the parent of the scroll sync button
    // inside it.
    auto *group = qobject_cast<EditorControlsGroup *>(anchors.widget("toolbar.scrollSync")->parentWidget());
    auto *picker = qobject_cast<ViewModePicker *>(anchors.widget("toolbar.viewMode"));
    ASSERT_TRUE(group && picker);

    const auto click = [](QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton); };
    click(anchors.widget("toolbar.vault"));
    click(anchors.widget("toolbar.ai"));
    click(picker->button(ViewMode::previewOnly));
    click(anchors.widget("toolbar.scrollSync"));
    click(group->button(ToolbarRules::EditorControl::syncMode));
    click(group->folderAccessButton());
    click(anchors.widget("toolbar.export"));
    click(anchors.widget("toolbar.help"));
    click(anchors.widget("toolbar.focus"));
    // The switches send the opposite of their input: scroll sync was on, so "scrollSync:0";
    // line-based sync was off, so "lineBased:1". The sync-mode button is still there to be clicked
    // because the recorder does not change the inputs.
    EXPECT_EQ(recorder.calls, (QStringList{"vault", "ai", "viewMode:preview", "scrollSync:0", "lineBased:1",
                                           "folderAccess", "export", "shortcuts:1", "focus"}));

    // The highlighting switch writes its own setting.
    EXPECT_TRUE(group->button(ToolbarRules::EditorControl::highlighting)->isActive());
    click(anchors.widget("toolbar.highlight"));
    // The stored value means "disabled", so the first click writes true and the button turns
    // inactive. No callback is involved, which is why the recorder is not looked at here.
    EXPECT_TRUE(settings.boolValue(EditorControlsGroup::highlightingKey, false));
    EXPECT_FALSE(group->button(ToolbarRules::EditorControl::highlighting)->isActive());
}

TEST_F(ToolbarViewTest, HelpOnlyEverOpensTheSheet)
{
    ToolbarView toolbar(recorder.actions(), settings);
    auto in = inputs();
    in.showKeyboardShortcuts = true;
    toolbar.setInputs(in);
    showWide(toolbar);
    QTest::mouseClick(toolbar.anchors().widget("toolbar.help"), Qt::LeftButton);
    QTest::mouseClick(toolbar.anchors().widget("toolbar.help"), Qt::LeftButton);
    // The inputs say the sheet is already open, so a toggle would have recorded "shortcuts:0".
    // Both clicks must ask for 1.
    EXPECT_EQ(recorder.calls, (QStringList{"shortcuts:1", "shortcuts:1"}));
}

TEST_F(ToolbarViewTest, PresenceRulesOfTheEditorControls)
{
    ToolbarView toolbar(recorder.actions(), settings);
    // isVisible() is true only if the parents are shown too, so the toolbar has to be on screen
    // before the rows are checked.
    showWide(toolbar);
    // Looks the group up again on each use, so no pointer is kept across setInputs.
    const auto group = [&] {
        return qobject_cast<EditorControlsGroup *>(toolbar.anchors().widget("toolbar.scrollSync")->parentWidget());
    };
    const struct
    {
        bool scrollSync, hasFileURL, hasFolderAccess;
        // The two results are independent. The sync-mode button follows scroll sync alone; the
        // folder button needs a file without access. The last row shows it: scroll sync off, yet
        // the folder button is there.
        bool syncModeShown, folderButtonShown;
    } cases[] = {
        {true, false, false, true, false},
        {false, false, false, false, false},
        {true, true, false, true, true},
        {true, true, true, true, false},
        {false, true, false, false, true},
    };
    for (const auto &c : cases) {
        auto in = inputs();
        in.scrollSyncEnabled = c.scrollSync;
        in.hasFileURL = c.hasFileURL;
        in.hasFolderAccess = c.hasFolderAccess;
        toolbar.setInputs(in);
        EXPECT_EQ(group()->button(ToolbarRules::EditorControl::syncMode)->isVisible(), c.syncModeShown);
        EXPECT_EQ(group()->folderAccessButton()->isVisible(), c.folderButtonShown);
    }
}

TEST_F(ToolbarViewTest, ActiveStatesFollowTheInputs)
{
    ToolbarView toolbar(recorder.actions(), settings);
    auto in = inputs();
    in.isVaultOpen = true;
    in.viewMode = ViewMode::editorOnly;
    // The toolbar is not shown in this test: isActive() reads the button's state, which must
    // follow the inputs even while nothing is visible.
    toolbar.setInputs(in);
    auto &anchors = toolbar.anchors();
    EXPECT_TRUE(qobject_cast<ToolbarButton *>(anchors.widget("toolbar.vault"))->isActive());
    EXPECT_FALSE(qobject_cast<ToolbarButton *>(anchors.widget("toolbar.ai"))->isActive());
    auto *picker = qobject_cast<ViewModePicker *>(anchors.widget("toolbar.viewMode"));
    EXPECT_TRUE(picker->button(ViewMode::editorOnly)->isActive());
    EXPECT_FALSE(picker->button(ViewMode::split)->isActive());
}

TEST_F(ToolbarViewTest, ExportButtonShowsProgressAndIgnoresPresses)
{
    ToolbarView toolbar(recorder.actions(), settings);
    auto in = inputs();
    in.isExporting = true;
    toolbar.setInputs(in);
    showWide(toolbar);
    auto *exportButton = qobject_cast<ExportButton *>(toolbar.anchors().widget("toolbar.export"));
    ASSERT_TRUE(exportButton);
    EXPECT_TRUE(exportButton->isExporting());
    EXPECT_FALSE(exportButton->isEnabled());
    // The button is disabled while exporting, so Qt does not deliver the click and no call may be
    // recorded.
    QTest::mouseClick(exportButton, Qt::LeftButton);
    EXPECT_TRUE(recorder.calls.isEmpty());

    in.isExporting = false;
    // The same button pointer is used before and after, so setInputs must update the button in
    // place and not build a new one.
    toolbar.setInputs(in);
    EXPECT_TRUE(exportButton->isEnabled());
    QTest::mouseClick(exportButton, Qt::LeftButton);
    EXPECT_EQ(recorder.calls, QStringList{"export"});
}

TEST_F(ToolbarViewTest, FocusModeRemovesTheItemsAndRebuildsThemFresh)
{
    ToolbarView toolbar(recorder.actions(), settings);
    toolbar.setInputs(inputs());
    showWide(toolbar);
    // A QPointer turns null when its widget is deleted. A plain pointer could by chance equal the
    // address of the new button and make the comparison below fail.
    QPointer<QWidget> oldFocusButton = toolbar.anchors().widget("toolbar.focus");

    toolbar.setFocusMode(true);
    // Focus mode takes the items out and does not just hide the bar, so the anchors vanish with
    // them.
    EXPECT_TRUE(toolbar.actions().isEmpty());
    EXPECT_FALSE(toolbar.isVisible());
    EXPECT_TRUE(toolbar.anchors().ids().isEmpty());

    toolbar.setFocusMode(false);
    EXPECT_TRUE(toolbar.isVisible());
    // The thirteen items and "»".
    EXPECT_EQ(toolbar.actions().size(), 14);
    EXPECT_TRUE(toolbar.foldedItemsButton());
    EXPECT_EQ(toolbar.anchors().ids().size(), 9);
    auto *newFocusButton = qobject_cast<ToolbarButton *>(toolbar.anchors().widget("toolbar.focus"));
    ASSERT_TRUE(newFocusButton);
    EXPECT_NE(newFocusButton, oldFocusButton.data());
    // The old button was left by a click, perhaps with the pointer still over it. A rebuilt one
    // must not start out drawn as hovered.
    EXPECT_FALSE(newFocusButton->isHovered());
}

TEST_F(ToolbarViewTest, NewTabHandsOverTheSidebarStateFirst)
{
    WindowActions keyActions;
    keyActions.captureSidebarState = [this] { recorder.calls << "capture"; };
    // keyActions is a local, so the shared instance must let go of it before the test ends; the
    // setCurrent(nullptr) below does that and also sets up the second case.
    KeyWindowActions::instance().setCurrent(&keyActions);
    ToolbarView toolbar(recorder.actions(), settings);
    showWide(toolbar);
    ToolbarButton *newTab = nullptr;
    // The new-tab button has no anchor, so it is found by its icon.
    for (QAction *action : toolbar.actions()) {
        if (auto *button = qobject_cast<ToolbarButton *>(toolbar.widgetForAction(action));
            button && button->iconName() == "plus")
            newTab = button;
    }
    ASSERT_TRUE(newTab);
    EXPECT_EQ(newTab->toolTip(), QStringLiteral("New Tab (Ctrl+T)"));
    QTest::mouseClick(newTab, Qt::LeftButton);
    KeyWindowActions::instance().setCurrent(nullptr);
    QTest::mouseClick(newTab, Qt::LeftButton);
    // The first click runs the capture before the new tab is asked for, since the sidebar state
    // must be taken while the old window is still the key window. The second has no key window
    // actions and still opens a tab.
    EXPECT_EQ(recorder.calls, (QStringList{"capture", "newTab", "newTab"}));
}

TEST_F(ToolbarViewTest, ThemeMenuListsThemesAndOpensTheThemeSettings)
{
    // The custom themes are shared by the whole process. This copy is put back at the end so that
    // later tests see the list they expect.
    const QList<DocumentTheme> savedCustom = CustomThemeManager::shared().themes;
    DocumentTheme night = *ThemeManager::shared().theme("night");
    ThemePicker picker(night, [this](const DocumentTheme &t) { recorder.calls << "theme:" + t.id; },
                       [this] { recorder.calls << "settings"; });
    EXPECT_EQ(picker.text(), night.displayName);

    // Rebuilds the menu and flattens it to strings: a separator becomes "-", and the tick after
    // the selected theme becomes "*", so "Night\t✓" reads "Night*".
    const auto describe = [&] {
        picker.rebuildMenu();
        QStringList entries;
        for (QAction *action : picker.menu()->actions())
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text().replace("\t✓", "*"));
        return entries;
    };
    CustomThemeManager::shared().themes.clear();
    EXPECT_EQ(describe(), (QStringList{"Academic", "Modern", "Sepia", "Night*", "Synthetic Editorial", "-",
                                       "Custom Theme..."}));
    // A copy of Night under a new id. The tick must stay on Night alone, so the selection is
    // matched by id and not by the colours.
    DocumentTheme mine = night;
    mine.id = "mine";
    mine.displayName = "Mine";
    CustomThemeManager::shared().themes = {mine};
    EXPECT_EQ(describe(), (QStringList{"Academic", "Modern", "Sepia", "Night*", "Synthetic Editorial", "-", "Mine",
                                       "-", "Custom Theme..."}));

    // Index 6 is "Mine": five built-in themes take 0 to 4 and the separator takes 5. The actions
    // are fetched after the last rebuild, so they belong to the current menu.
    picker.menu()->actions()[6]->trigger();
    picker.menu()->actions().last()->trigger();
    EXPECT_EQ(recorder.calls, (QStringList{"theme:mine", "settings"}));
    EXPECT_EQ(UserDefaults::standard().stringValue(ThemePicker::settingsTabKey), QStringLiteral("themes"));
    // "Custom Theme..." left the tab name in the standard defaults, which are not this fixture's
    // own file, so it has to be removed by hand.
    UserDefaults::standard().remove(ThemePicker::settingsTabKey);
    CustomThemeManager::shared().themes = savedCustom;
}

TEST_F(ToolbarViewTest, InsertMenuOnlyPostsTheItem)
{
    MarkdownInsertMenu menu;
    // Fills the menu directly, without opening it, so its actions can be triggered with no popup
    // on screen.
    menu.fillMenu();
    QList<QVariant> posted;
    QObject context;
    NotificationCenter::defaultCenter().observe(Notifications::insertMarkdown, &context,
                                                [&](const QVariant &object) { posted << object; });
    QAction *bold = menu.menu()->actions().first();
    EXPECT_EQ(bold->text(), QStringLiteral("Bold\tCtrl+B"));
    // Nothing but the posted notification links the menu to an editor, and the item travels in it
    // as a QVariant.
    bold->trigger();
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].value<MarkdownInsertItem>(), MarkdownInsertItem::bold);
}

TEST_F(ToolbarViewTest, InsertMenuHasItsEntriesWhenItOpens)
{
    MarkdownInsertMenu menu;
    menu.show();
    // fillMenu() is not called here: opening the menu must fill it by itself. popup() returns at
    // once, where exec() would block the test until the menu closed.
    menu.menu()->popup(menu.mapToGlobal(QPoint(0, menu.height())));
    ASSERT_FALSE(menu.menu()->actions().isEmpty());
    EXPECT_EQ(menu.menu()->actions().first()->text(), QStringLiteral("Bold\tCtrl+B"));
    menu.menu()->hide();
}

TEST_F(ToolbarViewTest, FontPickerChecksItsSelection)
{
    QString chosen;
    EditorFontPicker picker(QString(), [&](const QString &family) { chosen = family; });
    EXPECT_EQ(picker.toolTip(), QStringLiteral("Editor font: System Mono"));
    picker.rebuildMenu();
    const auto actions = picker.menu()->actions();
    EXPECT_TRUE(actions[0]->isChecked());
    // Reports the chosen family through the callback. The test then sets the selection itself and
    // rebuilds, and reads the actions again, since a rebuild may replace the ones fetched above.
    actions[2]->trigger();
    EXPECT_EQ(chosen, QStringLiteral("Fira Code"));
    picker.setSelection(QStringLiteral("Fira Code"));
    picker.rebuildMenu();
    EXPECT_FALSE(picker.menu()->actions()[0]->isChecked());
    EXPECT_TRUE(picker.menu()->actions()[2]->isChecked());
    EXPECT_EQ(picker.toolTip(), QStringLiteral("Editor font: Fira Code"));
}

TEST(ChromeSymbolsTest, EverySymbolTheChromeDrawsIsBundled)
{
    // Symbols are looked up by string at run time, so a missing one would not stop the build. A
    // symbol newly used in the chrome belongs in this list.
    for (const char *symbol :
         {"folder", "sparkles", "doc.text", "rectangle.split.2x1", "eye", "arrow.up.arrow.down",
          "text.line.first.and.arrowtriangle.forward", "percent", "highlighter", "folder.badge.questionmark",
          "swatchpalette", "plus.circle", "square.and.arrow.up", "questionmark.circle", "eyeglasses", "plus",
          "textformat", "house", "doc", "chevron.right", "eye.fill", "eye.slash", "arrow.down.right.and.arrow.up.left",
          "arrow.uturn.backward", "checkmark"}) {
        EXPECT_TRUE(Icons::isKnown(QString::fromLatin1(symbol))) << symbol;
        // Being known is not enough: a symbol that resolves to the plain circle icon fails too.
        // The leading slash limits the match to a file named exactly circle.svg.
        EXPECT_FALSE(Icons::svgPath(QString::fromLatin1(symbol)).endsWith("/circle.svg")) << symbol;
    }
}

TEST(FolderAccessButtonTest, PulsesWhileAttentionIsNeeded)
{
    // Shared by both buttons, but only the second is clicked, so the final count of 1 also shows
    // that showing and pulsing make no request.
    int requests = 0;
    FolderAccessButton alerting(true, [&] { ++requests; });
    EXPECT_FALSE(alerting.isPulsing());
    alerting.show(); // shown with the flag already set: pulses at once
    EXPECT_TRUE(alerting.isPulsing());
    alerting.setNeedsAttention(false);
    EXPECT_FALSE(alerting.isPulsing());

    FolderAccessButton quiet(false, [&] { ++requests; });
    quiet.show();
    EXPECT_FALSE(quiet.isPulsing());
    // The other way into pulsing: the flag is raised while the button is already visible, so no
    // show event can start it.
    quiet.setNeedsAttention(true);
    EXPECT_TRUE(quiet.isPulsing());
    EXPECT_EQ(quiet.toolTip(), QStringLiteral("Grant access to load local images"));
    QTest::mouseClick(&quiet, Qt::LeftButton);
    EXPECT_EQ(requests, 1);
}

