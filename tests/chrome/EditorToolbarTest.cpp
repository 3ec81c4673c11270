// The editor pane bar and its menus: the rules as tables, the widget for
// what it shows and what a click reaches.
#include "chrome/EditorBarMenus.h"
#include "chrome/EditorToolbar.h"
#include "chrome/EditorToolbarRules.h"
#include "chrome/PaneBarMenuButton.h"
#include "style/PaneToolbarButton.h"
#include "voice/VoiceRecorder.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>

#include <cmath>

using EditorToolbarRules::Child;

namespace {

// Lifts the two state setters into public access, so a test can put the recorder into a state
// directly without recording any sound.
class DrivenRecorder : public VoiceRecorder
{
public:
    using VoiceRecorder::setIsRecording;
    using VoiceRecorder::setIsTranscribing;
};

// Gives the rows in menu order. A separator without text becomes "---", while a separator that has
// text keeps it, so a titled section would show up under its title.
QStringList actionTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << (action->isSeparator() && action->text().isEmpty() ? QStringLiteral("---") : action->text());
    return texts;
}

// Matches the whole text exactly and returns the first hit, or nullptr when there is none.
// Shortcuts and tick marks are part of the text: "Increase" alone does not find "Increase
// (Ctrl++)".
QAction *actionNamed(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

// A step is one point, and each direction checks the limit it moves towards, 10 going down and 32
// going up. So 31.5 goes up to 32 instead of 32.5, and 10.4 goes down to 10. Sizes already outside
// show that the other limit is not applied: 40 steps down to 39, and 8 steps up to 9, yet 8
// stepped down lands on 10.
TEST(EditorFontSizeMenu, StepsClampWithoutRoundingAndTooltipTruncates)
{
    const struct
    {
        double size;
        double increased;
        double decreased;
        const char *tooltip;
    } cases[] = {
        {14, 15, 13, "Font size: 14pt"},
        {32, 32, 31, "Font size: 32pt"},
        {10, 11, 10, "Font size: 10pt"},
        {11.5, 12.5, 10.5, "Font size: 11pt"},
        {12.99, 13.99, 11.99, "Font size: 12pt"},
        {31.5, 32, 30.5, "Font size: 31pt"},
        {10.4, 11.4, 10, "Font size: 10pt"},
        // Stored elsewhere outside the limits.
        {40, 32, 39, "Font size: 40pt"},
        {8, 9, 10, "Font size: 8pt"},
    };
    for (const auto &c : cases) {
        // The comparison tolerates a few units in the last binary place, because a sum such as
        // 12.99 + 1 need not equal the literal 13.99 bit for bit.
        EXPECT_DOUBLE_EQ(EditorFontSizeMenu::increased(c.size), c.increased) << c.size;
        EXPECT_DOUBLE_EQ(EditorFontSizeMenu::decreased(c.size), c.decreased) << c.size;
        // The tooltip drops the fraction and does not round, so 12.99 reads as 12pt, and it does
        // not clamp either: a stored 40 is shown as 40pt.
        EXPECT_EQ(EditorFontSizeMenu::tooltip(c.size), QString::fromUtf8(c.tooltip));
    }
}

// The three menus are compared by position, so reordering entries fails here just as a changed
// text or value does.
TEST(EditorBarMenus, CalloutVoiceAndPresentationItems)
{
    const auto &callouts = EditorBarMenus::callouts();
    const struct
    {
        const char *text;
        MarkdownInsertItem item;
    } expectedCallouts[] = {
        {"📝 Note", MarkdownInsertItem::calloutNote},       {"💡 Tip", MarkdownInsertItem::calloutTip},
        {"ℹ️ Info", MarkdownInsertItem::calloutInfo},       {"⚠️ Warning", MarkdownInsertItem::calloutWarning},
        {"🔴 Danger", MarkdownInsertItem::calloutDanger},   {"✅ Success", MarkdownInsertItem::calloutSuccess},
        {"❓ Question", MarkdownInsertItem::calloutQuestion}, {"📋 Example", MarkdownInsertItem::calloutExample},
        {"💬 Quote", MarkdownInsertItem::calloutQuote},     {"🐛 Bug", MarkdownInsertItem::calloutBug},
        {"📄 Abstract", MarkdownInsertItem::calloutAbstract},
    };
    // Must stop the test on a mismatch, because the loop below indexes both lists up to 10.
    ASSERT_EQ(callouts.size(), 11);
    for (int i = 0; i < 11; ++i) {
        EXPECT_FALSE(callouts[i].isSeparator);
        EXPECT_EQ(callouts[i].text, QString::fromUtf8(expectedCallouts[i].text));
        EXPECT_EQ(callouts[i].value, expectedCallouts[i].item);
    }

    const auto &voice = EditorBarMenus::voiceItems();
    // The separator takes up an entry of its own, which makes the size 4 for three modes and puts
    // Live Dictation at index 3.
    ASSERT_EQ(voice.size(), 4);
    EXPECT_EQ(voice[0].text, QStringLiteral("Record Voice Note"));
    EXPECT_EQ(voice[0].symbol, QStringLiteral("mic"));
    EXPECT_EQ(voice[0].value, VoiceRecordingMode::voiceNote);
    // The table holds a single ampersand. The popup has to double it, since Qt reads a lone one in
    // a menu text as a mnemonic marker; the widget test below expects "Record && Transcribe".
    EXPECT_EQ(voice[1].text, QStringLiteral("Record & Transcribe"));
    EXPECT_EQ(voice[1].symbol, QStringLiteral("mic.badge.plus"));
    EXPECT_EQ(voice[1].value, VoiceRecordingMode::voiceNoteTranscribe);
    EXPECT_TRUE(voice[2].isSeparator);
    EXPECT_EQ(voice[3].text, QStringLiteral("Live Dictation"));
    EXPECT_EQ(voice[3].symbol, QStringLiteral("waveform.badge.mic"));
    EXPECT_EQ(voice[3].value, VoiceRecordingMode::liveDictation);

    const auto &presentation = EditorBarMenus::presentationItems();
    ASSERT_EQ(presentation.size(), 2);
    EXPECT_EQ(presentation[0].text, QStringLiteral("Play as Slides"));
    EXPECT_EQ(presentation[0].symbol, QStringLiteral("play.rectangle"));
    EXPECT_EQ(presentation[0].value, PlayMode::slides);
    EXPECT_EQ(presentation[1].text, QStringLiteral("Flash Cards"));
    EXPECT_EQ(presentation[1].symbol, QStringLiteral("rectangle.on.rectangle.angled"));
    EXPECT_EQ(presentation[1].value, PlayMode::flashCards);
}

// The expected lists fix the order as well as the presence of the children. Dropping the insert
// action takes both the insert group and the formatting buttons away, and voice needs its action
// and a recorder together: losing either one removes it.
TEST(EditorToolbarRules, PresenceFollowsActionsSideColumnAndRecorder)
{
    // These five stand in each case below, whatever was handed in. The flexible space and find
    // stay as well, but they come later in the order and are therefore written out in each case.
    const QList<Child> always{Child::outline, Child::lineNumbers, Child::fontSize, Child::fontFamily,
                              Child::editorTheme};
    // The starting point has each action and the recorder present with the side column closed, so
    // a case only has to state what differs from that.
    EditorToolbarRules::Presence all;
    all.hasToggleVault = all.hasToggleAI = all.hasInsertMarkdown = all.hasRecordVoice = all.hasVoiceRecorder = true;
    all.hasAIAction = all.hasPresentationMode = all.hasToggleMaximize = true;

    const struct
    {
        const char *name;
        // Edits the presence in place. Assigning {} clears all of its flags, which is how the last
        // two cases begin from nothing.
        std::function<void(EditorToolbarRules::Presence &)> change;
        QList<Child> expected;
    } cases[] = {
        {"everything", [](auto &) {},
         QList<Child>{Child::vault, Child::aiWorkspace} + always
             + QList<Child>{Child::insertGroup, Child::voice, Child::formatting, Child::flexibleSpace,
                            Child::aiQuickAction, Child::presentation, Child::find, Child::maximize}},
        {"side column visible", [](auto &p) { p.isSidebarVisible = true; },
         always + QList<Child>{Child::insertGroup, Child::voice, Child::formatting, Child::flexibleSpace,
                               Child::aiQuickAction, Child::presentation, Child::find, Child::maximize}},
        {"no insert action", [](auto &p) { p.hasInsertMarkdown = false; },
         QList<Child>{Child::vault, Child::aiWorkspace} + always
             + QList<Child>{Child::voice, Child::flexibleSpace, Child::aiQuickAction, Child::presentation,
                            Child::find, Child::maximize}},
        {"no recorder", [](auto &p) { p.hasVoiceRecorder = false; },
         QList<Child>{Child::vault, Child::aiWorkspace} + always
             + QList<Child>{Child::insertGroup, Child::formatting, Child::flexibleSpace, Child::aiQuickAction,
                            Child::presentation, Child::find, Child::maximize}},
        {"no voice action", [](auto &p) { p.hasRecordVoice = false; },
         QList<Child>{Child::vault, Child::aiWorkspace} + always
             + QList<Child>{Child::insertGroup, Child::formatting, Child::flexibleSpace, Child::aiQuickAction,
                            Child::presentation, Child::find, Child::maximize}},
        {"nothing handed in", [](auto &p) { p = {}; },
         always + QList<Child>{Child::flexibleSpace, Child::find}},
        {"only vault", [](auto &p) { p = {}; p.hasToggleVault = true; },
         QList<Child>{Child::vault} + always + QList<Child>{Child::flexibleSpace, Child::find}},
    };
    for (const auto &c : cases) {
        // Each case works on a fresh copy, so a flag cleared by one case cannot leak into the
        // next.
        EditorToolbarRules::Presence p = all;
        c.change(p);
        EXPECT_EQ(EditorToolbarRules::children(p), c.expected) << c.name;
    }

    using EditorToolbarRules::VoiceControl;
    // The arguments are recording, then transcribing. Transcribing wins when both are set, so the
    // stop button is shown only for recording without transcribing.
    EXPECT_EQ(EditorToolbarRules::voiceControl(false, false), VoiceControl::menu);
    EXPECT_EQ(EditorToolbarRules::voiceControl(true, false), VoiceControl::recording);
    EXPECT_EQ(EditorToolbarRules::voiceControl(true, true), VoiceControl::transcribing);
    EXPECT_EQ(EditorToolbarRules::voiceControl(false, true), VoiceControl::transcribing);
}

TEST(EditorToolbarRules, TooltipsNameTheDesktopShortcuts)
{
    const QStringList formatting{"Bold (Ctrl+B)", "Italic (Ctrl+I)", "Strikethrough", "Inline Code (Ctrl+`)",
                                 "Link (Ctrl+K)", "Highlight"};
    // Collecting the tooltips into one list lets a single comparison cover their number and order
    // too.
    QStringList helps;
    for (const auto &button : EditorToolbarRules::formattingButtons())
        helps << button.help;
    EXPECT_EQ(helps, formatting);
    EXPECT_EQ(EditorToolbarRules::aiWorkspaceHelp(), QStringLiteral("AI Workspace (Ctrl+Shift+A)"));
    // The argument says whether the outline is showing now, and the text names what a click would
    // do, hence "Hide" for true.
    EXPECT_EQ(EditorToolbarRules::outlineHelp(true), QStringLiteral("Hide outline (Ctrl+Shift+O)"));
    EXPECT_EQ(EditorToolbarRules::outlineHelp(false), QStringLiteral("Show outline (Ctrl+Shift+O)"));
    // The argument is whether text is selected. Only the wording for a selection carries the
    // shortcut.
    EXPECT_EQ(EditorToolbarRules::aiQuickActionHelp(true), QStringLiteral("AI Quick Actions on selection (Ctrl+J)"));
    EXPECT_EQ(EditorToolbarRules::aiQuickActionHelp(false), QStringLiteral("AI: Send full document as context"));
    EXPECT_EQ(EditorToolbarRules::findHelp(), QStringLiteral("Find in document (Ctrl+F)"));
    EXPECT_EQ(EditorFontSizeMenu::increaseTitle(), QStringLiteral("Increase (Ctrl++)"));
    EXPECT_EQ(EditorFontSizeMenu::decreaseTitle(), QStringLiteral("Decrease (Ctrl+-)"));
}

namespace {

// A bar with every action handed in, recording what reaches the window.
struct BarFixture
{
    // Each callback appends one string to calls, in the form "name" or "name=value", so a test can
    // compare exactly what a click caused. The callbacks capture this, so the fixture has to stay
    // at one address for as long as the bar lives.
    BarFixture()
    {
        EditorToolbar::Actions actions;
        // The bool is written as a digit, 1 for on and 0 for off, which is what rows such as
        // "outline=0" compare against.
        actions.setShowLineNumbers = [this](bool on) { calls << QStringLiteral("lineNumbers=%1").arg(on); };
        actions.setShowOutlineSidebar = [this](bool on) { calls << QStringLiteral("outline=%1").arg(on); };
        actions.setEditorTheme = [this](EditorTheme theme) { calls << "theme=" + EditorThemes::rawValue(theme); };
        // The default number format writes no needless decimals: 12.5 becomes "12.5" and 14
        // becomes "14".
        actions.setFontSize = [this](double size) { calls << QStringLiteral("fontSize=%1").arg(size); };
        actions.setEditorFontFamily = [this](const QString &family) { calls << "family=" + family; };
        actions.toggleFind = [this] { calls << QStringLiteral("toggleFind"); };
        actions.onInsertMarkdown = [this](MarkdownInsertItem item) {
            calls << "insert=" + MarkdownInsertItems::toRaw(item);
        };
        actions.onAIAction = [this] { calls << QStringLiteral("ai"); };
        actions.onRecordVoice = [this](VoiceRecordingMode mode) { calls << "voice=" + toRaw(mode); };
        actions.onToggleMaximize = [this] { calls << QStringLiteral("maximize"); };
        actions.onPresentationMode = [this](PlayMode mode) { calls << "present=" + toRaw(mode); };
        actions.onToggleVault = [this] { calls << QStringLiteral("vault"); };
        actions.onToggleAI = [this] { calls << QStringLiteral("aiWorkspace"); };
        bar = std::make_unique<EditorToolbar>(actions);
        // The recorder is handed over apart from the actions. Without it the bar would have no
        // voice control, even though onRecordVoice is set.
        bar->setVoiceRecorder(&recorder);
        bar->resize(1400, EditorToolbar::barHeight);
    }

    // Members are destroyed in reverse order, so the bar goes first, while the recorder it was
    // given and the list its callbacks write to still exist. Keep bar declared last.
    DrivenRecorder recorder;
    QStringList calls;
    std::unique_ptr<EditorToolbar> bar;
};

} // namespace

// Presses the controls one after another on the same bar and checks that each reaches its own
// callback, then looks at the menus' rows and form.
TEST(EditorToolbar, EveryControlReachesItsBindingOrAction)
{
    BarFixture f;
    EditorToolbar::Inputs inputs;
    inputs.fontSize = 11.5;
    // With the outline shown, its button must ask for "outline=0". Line numbers are left at the
    // default of Inputs, and the "lineNumbers=0" row relies on that default being on.
    inputs.showOutlineSidebar = true;
    f.bar->setInputs(inputs);
    EditorToolbar &bar = *f.bar;
    // The table indexes buttons 0, 3 and 5, so the test must stop here if the formatting group has
    // another size.
    ASSERT_EQ(bar.formattingButtons().size(), 6);

    // The callbacks only record and nothing feeds a new value back into the bar, so each row
    // starts from the same inputs. That is why Increase gives 12.5 and the Decrease after it gives
    // 10.5, both counted from 11.5. The controls are looked up when a row runs, not when the table
    // is built.
    const struct
    {
        std::function<void()> press;
        const char *expected;
    } table[] = {
        {[&] { QTest::mouseClick(bar.vaultButton(), Qt::LeftButton); }, "vault"},
        {[&] { QTest::mouseClick(bar.aiWorkspaceButton(), Qt::LeftButton); }, "aiWorkspace"},
        {[&] { QTest::mouseClick(bar.outlineButton(), Qt::LeftButton); }, "outline=0"},
        {[&] { QTest::mouseClick(bar.lineNumbersButton(), Qt::LeftButton); }, "lineNumbers=0"},
        {[&] { actionNamed(bar.fontSizeMenu()->popup(), "Increase (Ctrl++)")->trigger(); }, "fontSize=12.5"},
        {[&] { actionNamed(bar.fontSizeMenu()->popup(), "Decrease (Ctrl+-)")->trigger(); }, "fontSize=10.5"},
        {[&] { actionNamed(bar.fontSizeMenu()->popup(), "Reset to Default")->trigger(); }, "fontSize=14"},
        {[&] { actionNamed(bar.fontSizeMenu()->popup(), "20 pt")->trigger(); }, "fontSize=20"},
        {[&] { actionNamed(bar.themeMenu()->popup(), "Dracula")->trigger(); }, "theme=dracula"},
        {[&] { actionNamed(bar.calloutMenu()->popup(), "⚠️ Warning")->trigger(); }, "insert=calloutWarning"},
        {[&] { actionNamed(bar.voiceMenu()->popup(), "Live Dictation")->trigger(); }, "voice=liveDictation"},
        {[&] { QTest::mouseClick(bar.formattingButtons()[0], Qt::LeftButton); }, "insert=bold"},
        {[&] { QTest::mouseClick(bar.formattingButtons()[3], Qt::LeftButton); }, "insert=inlineCode"},
        {[&] { QTest::mouseClick(bar.formattingButtons()[5], Qt::LeftButton); }, "insert=highlight"},
        {[&] { QTest::mouseClick(bar.aiQuickActionButton(), Qt::LeftButton); }, "ai"},
        {[&] { actionNamed(bar.presentationMenu()->popup(), "Flash Cards")->trigger(); }, "present=flashCards"},
        {[&] { QTest::mouseClick(bar.findButton(), Qt::LeftButton); }, "toggleFind"},
        {[&] { QTest::mouseClick(bar.maximizeButton(), Qt::LeftButton); }, "maximize"},
    };
    for (const auto &row : table) {
        // Starting from an empty list makes the comparison below prove exactly one call: a second
        // callback would fail it as well as a missing one.
        f.calls.clear();
        row.press();
        EXPECT_EQ(f.calls, QStringList{QString::fromUtf8(row.expected)});
    }

    EXPECT_EQ(actionTexts(bar.fontSizeMenu()->popup()),
              (QStringList{"Increase (Ctrl++)", "Decrease (Ctrl+-)", "---", "Reset to Default", "---", "12 pt",
                           "14 pt", "16 pt", "18 pt", "20 pt", "24 pt"}));
    EXPECT_EQ(actionTexts(bar.calloutMenu()->popup()).size(), 11);
    EXPECT_EQ(actionTexts(bar.voiceMenu()->popup()),
              (QStringList{"Record Voice Note", "Record && Transcribe", "---", "Live Dictation"}));
    // The bar has to be shown and its pending events handled before the heights are read, as a
    // layout sets the size of its widgets only once it has been activated.
    bar.show();
    QCoreApplication::processEvents();
    for (auto *menu : {bar.fontSizeMenu(), bar.themeMenu(), bar.calloutMenu(), bar.voiceMenu(),
                       bar.presentationMenu()}) {
        // With InstantPopup the whole button opens the menu on press, and no default action can
        // fire instead.
        EXPECT_EQ(menu->popupMode(), QToolButton::InstantPopup);
        EXPECT_EQ(menu->height(), 22);
        EXPECT_FALSE(menu->toolTip().isEmpty());
    }
}

// Feeds the bar three sets of inputs in turn and reads the labels back after each, with no clicks:
// setInputs alone has to bring the controls up to date.
TEST(EditorToolbar, StateShowsInLabelsTooltipsAndCheckMarks)
{
    BarFixture f;
    EditorToolbar &bar = *f.bar;
    EditorToolbar::Inputs inputs;
    // Close to 17 on purpose, so that a rounding tooltip would show up as 17pt instead of 16pt.
    inputs.fontSize = 16.9;
    inputs.editorTheme = EditorTheme::system;
    inputs.showLineNumbers = true;
    inputs.showSearchBar = true;
    inputs.isMaximized = true;
    f.bar->setInputs(inputs);

    EXPECT_EQ(bar.fontSizeMenu()->toolTip(), QStringLiteral("Font size: 16pt"));
    EXPECT_EQ(bar.themeMenu()->symbol(), QStringLiteral("paintbrush"));
    // The tick follows a tab, and Qt menus draw text after a tab in the shortcut column. The row
    // of the current theme therefore no longer equals its plain name.
    EXPECT_EQ(actionTexts(bar.themeMenu()->popup()).first(), QStringLiteral("System\t✓"));
    EXPECT_TRUE(bar.lineNumbersButton()->isActive());
    EXPECT_EQ(bar.lineNumbersButton()->toolTip(), QStringLiteral("Hide line numbers"));
    EXPECT_FALSE(bar.outlineButton()->isActive());
    EXPECT_TRUE(bar.findButton()->isActive());
    EXPECT_EQ(bar.maximizeButton()->iconName(), QStringLiteral("arrow.down.right.and.arrow.up.left"));
    EXPECT_EQ(bar.maximizeButton()->toolTip(), QStringLiteral("Exit maximized editor"));
    // The maximized state shows only through the icon and the tooltip; unlike the find and line
    // number buttons, this one is not marked active.
    EXPECT_FALSE(bar.maximizeButton()->isActive());
    EXPECT_EQ(bar.aiQuickActionButton()->toolTip(), QStringLiteral("AI: Send full document as context"));

    inputs.editorTheme = EditorTheme::nord;
    inputs.hasSelection = true;
    inputs.isMaximized = false;
    f.bar->setInputs(inputs);
    EXPECT_EQ(bar.themeMenu()->symbol(), QStringLiteral("paintbrush.fill"));
    EXPECT_EQ(bar.themeMenu()->toolTip(), QStringLiteral("Editor theme: ") + EditorThemes::displayName(EditorTheme::nord));
    // Read again after setInputs, because the list taken from the popup is a copy of its texts at
    // that moment.
    const QStringList themeRows = actionTexts(bar.themeMenu()->popup());
    EXPECT_EQ(themeRows.first(), QStringLiteral("System"));
    // Filtering for the tick proves that exactly one row has it, so the mark has left System and
    // not merely been added to the new theme.
    EXPECT_EQ(themeRows.filter(QStringLiteral("✓")), QStringList{EditorThemes::displayName(EditorTheme::nord) + "\t✓"});
    EXPECT_EQ(bar.aiQuickActionButton()->toolTip(), QStringLiteral("AI Quick Actions on selection (Ctrl+J)"));
    EXPECT_EQ(bar.maximizeButton()->iconName(), QStringLiteral("arrow.up.left.and.arrow.down.right"));

    // The side column hides both of its toggles; they come back when it closes.
    inputs.isSidebarVisible = true;
    f.bar->setInputs(inputs);
    // A control that is not on the bar is reported as a null pointer, so the accessors must be
    // asked again after each change of inputs.
    EXPECT_FALSE(bar.vaultButton());
    EXPECT_FALSE(bar.aiWorkspaceButton());
    inputs.isSidebarVisible = false;
    f.bar->setInputs(inputs);
    EXPECT_TRUE(bar.vaultButton() && bar.aiWorkspaceButton());
}

// Drives the recorder through its states. The bar must follow at once from the recorder alone:
// there is no setInputs call and no event processing in between.
TEST(EditorToolbar, VoiceControlFollowsTheRecorder)
{
    BarFixture f;
    EditorToolbar &bar = *f.bar;
    ASSERT_TRUE(bar.voiceMenu());
    EXPECT_FALSE(bar.voiceButton());

    f.recorder.setIsRecording(true);
    // Menu and button replace each other, so exactly one of the two accessors is non-null while a
    // recorder is set.
    ASSERT_TRUE(bar.voiceButton());
    EXPECT_FALSE(bar.voiceMenu());
    EXPECT_TRUE(bar.voiceButton()->isActive());
    EXPECT_EQ(bar.voiceButton()->currentIconColor(), QColor(255, 69, 58));
    EXPECT_EQ(bar.voiceButton()->iconName(), QStringLiteral("stop.circle.fill"));
    EXPECT_EQ(bar.voiceButton()->toolTip(), QStringLiteral("Stop recording"));
    f.calls.clear();
    QTest::mouseClick(bar.voiceButton(), Qt::LeftButton);
    // Stopping goes through the window's action, which stops by the
    // recorder's own mode.
    EXPECT_EQ(f.calls, QStringList{"voice=voiceNote"});

    // Recording is still on here, so this is the state with both flags set, in which transcribing
    // has to win.
    f.recorder.setIsTranscribing(true);
    ASSERT_TRUE(bar.voiceButton());
    EXPECT_EQ(bar.voiceButton()->iconName(), QStringLiteral("text.badge.checkmark"));
    EXPECT_EQ(bar.voiceButton()->toolTip(), QStringLiteral("Transcribing..."));
    f.calls.clear();
    QTest::mouseClick(bar.voiceButton(), Qt::LeftButton);
    // While transcribing the button only shows progress; a click on it must not reach the window.
    EXPECT_TRUE(f.calls.isEmpty());

    // Both flags have to be cleared before the menu returns, since either one alone calls for the
    // button.
    f.recorder.setIsTranscribing(false);
    f.recorder.setIsRecording(false);
    EXPECT_TRUE(bar.voiceMenu());
    EXPECT_FALSE(bar.voiceButton());

    // Without a recorder the control is gone, not disabled.
    bar.setVoiceRecorder(nullptr);
    EXPECT_FALSE(bar.voiceMenu());
    EXPECT_FALSE(bar.voiceButton());
    EXPECT_FALSE(bar.shownChildren().contains(Child::voice));
}

TEST(EditorToolbar, MissingActionsRemoveTheirControls)
{
    // Neither actions nor a recorder are given, which is the widget's counterpart to the "nothing
    // handed in" case of the rules.
    EditorToolbar bar(EditorToolbar::Actions{});
    EXPECT_EQ(bar.shownChildren(),
              (QList<Child>{Child::outline, Child::lineNumbers, Child::fontSize, Child::fontFamily, Child::editorTheme,
                            Child::flexibleSpace, Child::find}));
    EXPECT_FALSE(bar.insertMenu());
    EXPECT_FALSE(bar.calloutMenu());
    EXPECT_TRUE(bar.formattingButtons().isEmpty());
    EXPECT_FALSE(bar.presentationMenu());
    EXPECT_FALSE(bar.maximizeButton());
    EXPECT_TRUE(bar.findButton());
    EXPECT_EQ(bar.height(), 30);

    EditorToolbar::Actions actions;
    // An empty body is enough: the control appears because a callback is set, whatever it does.
    actions.onPresentationMode = [](PlayMode) {};
    // Replacing the actions on a living bar has to add the newly possible control straight away.
    bar.setActions(actions);
    EXPECT_TRUE(bar.presentationMenu());
    EXPECT_EQ(actionTexts(bar.presentationMenu()->popup()), (QStringList{"Play as Slides", "Flash Cards"}));
}
