// The editor pane bar and the split divider in a real document window: each
// control observed by its effect on the window.
#include "app/AppDelegate.h"
#include "app/DocumentWindow.h"
#include "chrome/PaneBarMenuButton.h"
#include "chrome/WindowPaneBars.h"
#include "editor/EditorSettings.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/MarkdownEditorView.h"
#include "platform/UserDefaults.h"
#include "style/PaneToolbarButton.h"
#include "voice/VoiceRecorder.h"
#include "window/ContentRow.h"
#include "window/MainWindowView.h"
#include "window/SharedWindowSettings.h"
#include "window/SideColumnController.h"
#include "window/WindowState.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <memory>

namespace {

// Each test gets its own application delegate and a real window with one untitled document. SetUp
// waits until the editor is attached and keeps the bar, and the tests then click real controls and
// read the result from the window's state, view or settings. State is mostly checked right after a
// click, while layout, focus and button looks are polled with waitUntil. The settings store is
// shared beyond the window, so a test that changes it has to write the old value back.
class EditorPaneBarWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        delegate = std::make_unique<AppDelegate>(UserDefaults::standard());
        delegate->openUntitled();
        // The fixture takes over the window here and deletes it in TearDown, before the delegate
        // that opened it goes.
        window.reset(delegate->keyWindow());
        window->resize(1400, 800);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return view()->editorCoordinator() != nullptr; }));
        ASSERT_TRUE(waitUntil([&] { return view()->windowActions() != nullptr; }));
        // A borrowed pointer: the bar belongs to the window's widget tree and dies with it, so it
        // must not be used after the window is reset.
        bar = view()->findChild<WindowEditorPaneBar *>();
        ASSERT_TRUE(bar);
    }
    void TearDown() override
    {
        // This has to come before the reset, because view() goes through the window.
        view()->state()->setHasUnsavedChanges(false);
        window.reset();
    }

    MainWindowView *view() const { return window->currentView(); }
    WindowState *state() const { return view()->state(); }
    UserDefaults &store() const { return view()->sharedSettings()->store(); }
    HighlightingTextView *textView() const { return view()->editor()->textView(); }
    // Matches the raw action text exactly and looks only at the menu's own entries, not at
    // submenus. Callers trigger the result directly, so a renamed entry has to be renamed in the
    // tests too.
    static QAction *actionNamed(const QMenu *menu, const QString &text)
    {
        for (QAction *action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<DocumentWindow> window;
    WindowEditorPaneBar *bar = nullptr;
};

} // namespace

TEST_F(EditorPaneBarWindowTest, ControlsReachTheWindow)
{
    ASSERT_TRUE(waitUntil([&] { return bar->isVisible(); }));
    EXPECT_EQ(bar->height(), 30);
    // Shared settings go back as soon as their effect was seen.
    const EditorSettings before = view()->sharedSettings()->editor();

    QTest::mouseClick(bar->outlineButton(), Qt::LeftButton);
    EXPECT_TRUE(state()->showOutlineSidebar());
    // The button is fetched anew on each poll and checked for null, since the bar's accessors
    // return null while a control is absent.
    EXPECT_TRUE(waitUntil([&] { return bar->outlineButton() && bar->outlineButton()->isActive(); }));

    QTest::mouseClick(bar->lineNumbersButton(), Qt::LeftButton);
    EXPECT_EQ(view()->sharedSettings()->editor().showLineNumbers, !before.showLineNumbers);
    store().setValue(EditorSettingKeys::showLineNumbers, before.showLineNumbers);

    const int editorWidth = view()->editor()->width();
    QTest::mouseClick(bar->maximizeButton(), Qt::LeftButton);
    EXPECT_TRUE(state()->isEditorMaximized());
    // The margin of 300 tells a real takeover of the row from a small layout shift.
    EXPECT_TRUE(waitUntil([&] { return view()->editor()->width() > editorWidth + 300; }));
    QTest::mouseClick(bar->maximizeButton(), Qt::LeftButton);
    EXPECT_FALSE(state()->isEditorMaximized());

    // Bold wraps the selection.
    textView()->setFocus();
    QTest::keyClicks(textView(), QStringLiteral("word"));
    textView()->selectAll();
    // The selection reaches the bar through its inputs, so the click waits until the bar has seen
    // it.
    ASSERT_TRUE(waitUntil([&] { return bar->inputs().hasSelection; }));
    // Bold is found by position: it has to stay the first formatting button.
    QTest::mouseClick(bar->formattingButtons().first(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return view()->text() == QStringLiteral("**word**"); })) << view()->text().toStdString();

    // The editor theme recolours the editor; a font size changes its font.
    actionNamed(bar->themeMenu()->popup(), QStringLiteral("Dracula"))->trigger();
    EXPECT_TRUE(waitUntil([&] { return view()->editorCoordinator()->currentTheme == EditorTheme::dracula; }));
    EXPECT_EQ(bar->themeMenu()->symbol(), QStringLiteral("paintbrush.fill"));
    actionNamed(bar->fontSizeMenu()->popup(), QStringLiteral("20 pt"))->trigger();
    // QFont reports -1 for whichever of point and pixel size was not used to set it, so either one
    // may carry the 20.
    EXPECT_TRUE(waitUntil([&] { return textView()->font().pointSizeF() == 20 || textView()->font().pixelSize() == 20; }));
    EXPECT_EQ(bar->fontSizeMenu()->toolTip(), QStringLiteral("Font size: 20pt"));
    // The checks since the theme change are EXPECTs, which carry on after a failure, so a failed
    // one still reaches these write-backs.
    store().setValue(EditorSettingKeys::editorThemeRawValue, EditorThemes::rawValue(before.editorTheme));
    store().setValue(EditorSettingKeys::editorFontSize, before.fontSize);

    // Find opens the bar with its field focused; closing leaves the focus.
    QTest::mouseClick(bar->findButton(), Qt::LeftButton);
    EXPECT_TRUE(state()->showSearchBar());
    EXPECT_TRUE(waitUntil([&] { return bar->findButton()->isActive(); }));
    // Any focused line edit passes; with no focus widget the cast gives null and the wait goes on.
    EXPECT_TRUE(waitUntil([&] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()) != nullptr; }));
    QTest::mouseClick(bar->findButton(), Qt::LeftButton);
    EXPECT_FALSE(state()->showSearchBar());

    // The vault toggle opens the side column, which takes both toggles away.
    QTest::mouseClick(bar->vaultButton(), Qt::LeftButton);
    EXPECT_TRUE(state()->showSidebar());
    EXPECT_EQ(state()->activeSidebarTabRaw(), QStringLiteral("files"));
    EXPECT_TRUE(waitUntil([&] { return !bar->vaultButton() && !bar->aiWorkspaceButton(); }));
    // Hidden again, so the next window does not start with it.
    view()->slotContext().sideColumn->hideSideColumn();
    EXPECT_TRUE(waitUntil([&] { return bar->vaultButton() && bar->aiWorkspaceButton(); }));
}

TEST_F(EditorPaneBarWindowTest, VoiceAndPresentationControlsComeWithTheirParts)
{
    // The window hands the bar its recorder, voice and presentation actions
    // from the start.
    ASSERT_TRUE(bar->voiceMenu());
    EXPECT_TRUE(bar->presentationMenu());
    state()->setOnPresentationMode({});
    // Checked without waiting: the bar has to drop or add these menus within the setter call
    // itself.
    EXPECT_FALSE(bar->presentationMenu());
    state()->setOnRecordVoice({});
    state()->setVoiceRecorder(nullptr);
    EXPECT_FALSE(bar->voiceMenu());

    // The state gets a plain pointer to this local, and the callbacks below capture the two lists
    // by reference.
    VoiceRecorder recorder;
    QList<VoiceRecordingMode> recorded;
    QList<PlayMode> played;
    state()->setVoiceRecorder(&recorder);
    state()->setOnRecordVoice([&](VoiceRecordingMode mode) { recorded << mode; });
    state()->setOnPresentationMode([&](PlayMode mode) { played << mode; });
    ASSERT_TRUE(bar->voiceMenu());
    ASSERT_TRUE(bar->presentationMenu());
    // The doubled ampersand is Qt's escape for a literal one, and text() returns it unescaped.
    actionNamed(bar->voiceMenu()->popup(), QStringLiteral("Record && Transcribe"))->trigger();
    actionNamed(bar->presentationMenu()->popup(), QStringLiteral("Play as Slides"))->trigger();
    EXPECT_EQ(recorded, QList<VoiceRecordingMode>{VoiceRecordingMode::voiceNoteTranscribe});
    EXPECT_EQ(played, QList<PlayMode>{PlayMode::slides});

    // The window outlives this test body until TearDown, so everything that points at the locals
    // is detached before they go out of scope.
    state()->setOnRecordVoice({});
    state()->setOnPresentationMode({});
    state()->setVoiceRecorder(nullptr);
    EXPECT_FALSE(bar->voiceMenu());
    EXPECT_FALSE(bar->presentationMenu());
}

TEST_F(EditorPaneBarWindowTest, DraggingTheDividerMovesTheSplitAndTheWindowKeepsIt)
{
    auto *divider = view()->findChild<WindowSplitDivider *>();
    ASSERT_TRUE(divider);
    // Both minimums and the divider need 490 + 385 + 9 = 884, so a total above 900 means the split
    // has room for both panes.
    ASSERT_TRUE(waitUntil([&] { return divider->isVisible() && divider->drag().totalWidth > 900; }));
    EXPECT_EQ(divider->width(), 9);
    const double before = state()->splitRatio();
    const int editorBefore = view()->editor()->width();

    const QPoint start(4, divider->height() / 2);
    QTest::mousePress(divider, Qt::LeftButton, Qt::NoModifier, start);
    // Positions are local to the divider, which itself shifts once the new ratio is laid out. A
    // single move keeps the distance at exactly 60 from the press, well past the one point that
    // turns a press into a drag.
    QTest::mouseMove(divider, start + QPoint(60, 0));
    QTest::mouseRelease(divider, Qt::LeftButton, Qt::NoModifier, start + QPoint(60, 0));

    const double usable = divider->drag().usableWidth();
    // With a usable width of 1391 and a ratio of 0.5, the editor goes from 695.5 to 755.5, a ratio
    // of about 0.543. The formula has no clamping, so it holds only while the starting ratio
    // leaves 60 free before the preview's minimum.
    EXPECT_NEAR(state()->splitRatio(), (before * usable + 60) / usable, 1e-9);
    EXPECT_TRUE(waitUntil([&] { return view()->editor()->width() > editorBefore + 40; }));
    EXPECT_DOUBLE_EQ(view()->windowSettings().splitRatio, state()->splitRatio());
    EXPECT_FALSE(divider->isDragging());

    // A window narrowed below both minimums shows the editor alone and keeps
    // the split for when it is wide again.
    ASSERT_FALSE(state()->isSideColumnVisible());
    const double ratio = state()->splitRatio();
    // 500 is far below the 884 that both panes need, yet still above the editor's own minimum of
    // 490.
    window->resize(500, 800);
    EXPECT_TRUE(waitUntil([&] { return !divider->isVisible(); }));
    EXPECT_TRUE(view()->editor()->isVisible());
    // Compared with the value taken after the drag, so hiding the divider must not write a clamped
    // ratio back.
    EXPECT_DOUBLE_EQ(state()->splitRatio(), ratio);
}
