// The side column: its operations on the window's state, the hand-over to
// the next window, the resize drag, the theme hint, the tour's actions, and
// the column in a real window.
#include "ai/engine/AIChatViewModel.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/PaintedTransition.h"
#include "platform/UserDefaults.h"
#include "window/ContentRow.h"
#include "window/EditorChatLink.h"
#include "window/MainWindowView.h"
#include "window/SideColumnController.h"
#include "window/SideColumnView.h"
#include "window/SidebarStateRelay.h"
#include "window/SlotHost.h"
#include "window/WindowActions.h"
#include "window/WindowState.h"

#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The controller with the state, chat model and settings it works on, without a window. The order
// of the members matters: the controller is built from the three before it and is destroyed first,
// and the folder outlives the settings file inside it.
struct Column
{
    QTemporaryDir dir;
    UserDefaults store{dir.filePath(QStringLiteral("s.ini"))};
    WindowState state;
    AIChatViewModel chat{store};
    SideColumnController controller{state, chat, store};

    // The column as (tab, vault flag, AI flag).
    void set(const QString &tab, bool vault, bool ai)
    {
        state.setActiveSidebarTabRaw(tab);
        state.setShowSidebar(vault);
        chat.setIsPanelVisible(ai);
        // The keys go last, so that anything the setters above may have written is gone too.
        // Whatever a test then finds in the store was written by the operation it ran.
        store.remove(QStringLiteral("lastSidebarVisible"));
        store.remove(QStringLiteral("lastActiveSidebarTab"));
        store.remove(QStringLiteral("aiPanelVisible"));
    }
    QString stored(const QString &key) const
    {
        // The dash tells a key that was never written from one that holds false, which reads back
        // as "false".
        return store.contains(key) ? store.value(key).toString() : QStringLiteral("-");
    }
};

// The relay's state and clock are static and would leak from one test into the next. Declared
// first in a test, this is destroyed after the windows, and it also runs when an ASSERT returns
// early. Resetting the clock drops a test clock that refers to a local variable.
struct Pending
{
    ~Pending()
    {
        SidebarStateRelay::take();
        SidebarStateRelay::resetClock();
    }
};

} // namespace

TEST(SideColumnTest, OperationsChangeTheColumnAndRememberWhatTheyShould)
{
    using Op = void (SideColumnController::*)();
    struct Row
    {
        const char *name;
        QString tab;
        bool vault, ai;
        // A std::function, because the rows mix plain member functions with calls that take a tab
        // name.
        std::function<void(SideColumnController &)> op;
        QString tabAfter;
        bool vaultAfter, aiAfter;
        // "-" where the key is not written.
        QString lastVisible, lastTab, aiPanelVisible;
    };
    // Turns a member function without arguments into an operation on whichever controller the row
    // gets. The three helpers below do the same for the calls with a tab; they keep only the
    // pointer, which is fine for string literals.
    const auto call = [](Op op) { return [op](SideColumnController &c) { (c.*op)(); }; };
    const auto select = [](const char *tab) {
        return [tab](SideColumnController &c) { c.selectSidebarTab(QString::fromLatin1(tab)); };
    };
    const auto show = [](const char *tab) {
        return [tab](SideColumnController &c) { c.showSideColumn(QString::fromLatin1(tab)); };
    };
    const auto paneBar = [](const char *tab) {
        return [tab](SideColumnController &c) { c.togglePaneBarTab(QString::fromLatin1(tab)); };
    };
    // The flags don't simply follow the tab. Toggling the vault from the AI tab leaves the AI flag
    // on, so the row ends with both on, while a tab button on a shown column changes only the tab:
    // from AI to files the vault flag stays false. On a hidden column the same button sets the
    // vault flag and stores lastSidebarVisible as true.
    const Row rows[] = {
        {"vault toggle hides the vault", "files", true, false, call(&SideColumnController::toggleVault),
         "files", false, false, "false", "-", "-"},
        {"vault toggle switches from AI", "ai", false, true, call(&SideColumnController::toggleVault),
         "files", true, true, "-", "-", "true"},
        {"vault toggle opens a hidden column", "files", false, false, call(&SideColumnController::toggleVault),
         "files", true, true, "-", "-", "true"},
        {"AI toggle hides the AI tab", "ai", false, true, call(&SideColumnController::toggleAIPanel),
         "ai", false, false, "false", "-", "false"},
        {"AI toggle switches from the vault", "files", true, true, call(&SideColumnController::toggleAIPanel),
         "ai", false, true, "-", "-", "true"},
        {"hide keeps the tab", "files", true, true, call(&SideColumnController::hideSideColumn),
         "files", false, false, "false", "-", "false"},
        {"show AI panel when on", "files", true, true, call(&SideColumnController::showAIPanel),
         "files", true, true, "-", "-", "-"},
        {"show AI panel when off", "files", false, false, call(&SideColumnController::showAIPanel),
         "files", false, true, "-", "-", "true"},
        {"tab button on its own tab hides", "ai", false, true, select("ai"),
         "ai", false, false, "false", "-", "false"},
        {"tab button switches a shown column", "ai", false, true, select("files"),
         "files", false, true, "-", "files", "-"},
        {"tab button opens a hidden column", "ai", false, false, select("files"),
         "files", true, false, "true", "files", "-"},
        {"show on AI", "files", true, false, show("ai"),
         "ai", false, true, "true", "ai", "true"},
        {"pane bar vault from AI", "ai", false, true, paneBar("files"),
         "files", true, true, "true", "files", "-"},
        {"pane bar AI on its tab hides", "ai", false, true, paneBar("ai"),
         "ai", false, false, "false", "-", "false"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh column for each row, so neither flags nor stored keys carry over from the row
        // before.
        Column column;
        column.set(row.tab, row.vault, row.ai);
        row.op(column.controller);
        EXPECT_EQ(column.state.activeSidebarTabRaw(), row.tabAfter);
        EXPECT_EQ(column.state.showSidebar(), row.vaultAfter);
        EXPECT_EQ(column.chat.isPanelVisible(), row.aiAfter);
        EXPECT_EQ(column.state.isAIPanelVisible(), row.aiAfter); // the mirror follows
        // The column shows when either flag is on, whichever tab is active.
        EXPECT_EQ(column.controller.isSideColumnVisible(), row.vaultAfter || row.aiAfter);
        EXPECT_EQ(column.stored(QStringLiteral("lastSidebarVisible")), row.lastVisible);
        EXPECT_EQ(column.stored(QStringLiteral("lastActiveSidebarTab")), row.lastTab);
        EXPECT_EQ(column.stored(QStringLiteral("aiPanelVisible")), row.aiPanelVisible);
    }
}

// On the left, moving right widens the column; on the right, moving left does. From 340, a move of
// 100 outwards gives 440, one of 300 inwards gives 40 and is held at 260, and one of 300 outwards
// gives 640 and is held at 500.
TEST(SideColumnTest, DragsStayWithinTheBoundsOnEitherSide)
{
    struct Row
    {
        bool onLeft;
        double move;
        double expected;
    } rows[] = {
        {true, 100, 440}, {true, -300, 260}, {true, 300, 500},
        {false, -100, 440}, {false, 300, 260}, {false, -300, 500},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.onLeft << " " << row.move);
        Column column;
        column.state.setSidebarWidth(340);
        // Two steps from the same starting point: each step must count from the width at the start
        // of the drag. If steps added up, the first row would reach 340 + 50 + 100 = 490 instead
        // of 440.
        column.controller.dragChanged(1000, 1000 + row.move / 2, row.onLeft);
        column.controller.dragChanged(1000, 1000 + row.move, row.onLeft);
        EXPECT_EQ(column.state.sidebarLiveDragWidth(), row.expected);
        EXPECT_EQ(column.state.sidebarWidth(), 340); // the content keeps its width while dragging
        column.controller.dragEnded();
        EXPECT_EQ(column.state.sidebarWidth(), row.expected);
        // The live width may outlast the end of the drag for a moment, so its clearing is waited
        // for, unlike the final width, which must be there at once.
        EXPECT_TRUE(waitUntil([&] { return !column.state.sidebarLiveDragWidth(); }));
    }
}

TEST(SideColumnTest, RelayKeepsOnlyAFreshStateAndOtherwiseReadsTheDefaults)
{
    Pending cleanup;
    qint64 now = 100000;
    // A clock the rows can push forward, so that the age of a state is exact and no row has to
    // sleep. It reads the local variable by reference.
    SidebarStateRelay::setClock([&] { return now; });
    QTemporaryDir dir;
    UserDefaults store(dir.filePath(QStringLiteral("s.ini")));
    using State = SidebarStateRelay::State;
    const State captured{QStringLiteral("files"), true, false, std::nullopt};

    // A fresh captured state wins over the defaults; an old or unstamped one gives way to them.
    // The limit lies between the 400 ms and 1200 ms of the rows. From the defaults, the files tab
    // turns the vault flag on, and an unknown tab is passed on as it is, with both flags off here.
    struct Row
    {
        const char *name;
        std::function<void()> setUp;
        State expected;
    } rows[] = {
        {"no defaults", [] {}, {QStringLiteral("ai"), false, false, std::nullopt}},
        {"files with the panel visible",
         [&] {
             store.setValue(QStringLiteral("lastActiveSidebarTab"), QStringLiteral("files"));
             store.setValue(QStringLiteral("aiPanelVisible"), true);
         },
         {QStringLiteral("files"), true, true, std::nullopt}},
        {"an unknown tab", [&] { store.setValue(QStringLiteral("lastActiveSidebarTab"), QStringLiteral("graph")); },
         {QStringLiteral("graph"), false, false, std::nullopt}},
        {"stamped 0.4 s ago",
         [&] {
             SidebarStateRelay::capture(captured);
             now += 400;
         },
         captured},
        {"stamped 1.2 s ago",
         [&] {
             SidebarStateRelay::capture(captured);
             now += 1200;
         },
         {QStringLiteral("ai"), false, false, std::nullopt}},
        {"stored without a stamp", [&] { SidebarStateRelay::store(captured); },
         {QStringLiteral("ai"), false, false, std::nullopt}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        store.remove(QStringLiteral("lastActiveSidebarTab"));
        store.remove(QStringLiteral("aiPanelVisible"));
        // Empties the mailbox and its stamp before the row fills them, since the row before left
        // both behind. The clock is not set back: only the time between capture and preparation
        // counts.
        SidebarStateRelay::take();
        row.setUp();
        SidebarStateRelay::prepareForNewWindow(store);
        EXPECT_EQ(SidebarStateRelay::pendingState(), row.expected);
        // Preparing leaves a stamp in every row, also where the state came from the defaults.
        EXPECT_EQ(SidebarStateRelay::capturedAt().has_value(), true);
    }
    // The first window takes it; the second finds the mailbox empty.
    EXPECT_TRUE(SidebarStateRelay::take().has_value());
    EXPECT_FALSE(SidebarStateRelay::take().has_value());
    // Taking the state removes its stamp with it, so a later window can't mistake an old stamp for
    // its own.
    EXPECT_FALSE(SidebarStateRelay::capturedAt().has_value());
}

TEST(SideColumnTest, HandOverAppliesAStateOrTheRememberedLayout)
{
    using State = SidebarStateRelay::State;
    // A state that is handed over is applied as it is; without one, the stored visibility and tab
    // decide. In the last row the column was hidden, so the stored files tab is not applied and
    // the tab stays on the AI tab set at the start.
    struct Row
    {
        const char *name;
        std::optional<State> handed;
        std::optional<bool> lastVisible;
        QString lastTab;
        QString tab;
        bool vault, ai;
    } rows[] = {
        {"vault handed on", State{QStringLiteral("files"), true, false, std::nullopt}, {}, {}, "files", true, false},
        {"AI handed on", State{QStringLiteral("ai"), false, true, std::nullopt}, {}, {}, "ai", false, true},
        {"last showed the vault", std::nullopt, true, QStringLiteral("files"), "files", true, false},
        {"last showed AI", std::nullopt, true, QStringLiteral("ai"), "ai", false, true},
        {"last hid the column", std::nullopt, false, QStringLiteral("files"), "ai", false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Column column;
        column.set(QStringLiteral("ai"), false, false);
        // No value means the key stays unwritten, which is not the same as a stored false.
        if (row.lastVisible)
            column.store.setValue(QStringLiteral("lastSidebarVisible"), *row.lastVisible);
        if (!row.lastTab.isEmpty())
            column.store.setValue(QStringLiteral("lastActiveSidebarTab"), row.lastTab);
        column.controller.applyHandOver(row.handed);
        EXPECT_EQ(column.state.activeSidebarTabRaw(), row.tab);
        EXPECT_EQ(column.state.showSidebar(), row.vault);
        EXPECT_EQ(column.chat.isPanelVisible(), row.ai);
    }
}

TEST(SideColumnTest, ThemeHintReadsShortWhiteAsLight)
{
    // The hint quotes the colour exactly as it was passed in, and only the words around it depend
    // on the brightness. This ending is common to both forms.
    const QString suffix = QStringLiteral(" colors for text, labels, and CSS styling so they are readable");
    EXPECT_EQ(SideColumnController::previewThemeHint(QStringLiteral("#ffffff")),
              QStringLiteral("light background (#ffffff). Use dark") + suffix);
    EXPECT_EQ(SideColumnController::previewThemeHint(QStringLiteral("#fff")),
              QStringLiteral("light background (#fff). Use dark") + suffix);
    EXPECT_EQ(SideColumnController::previewThemeHint(QStringLiteral("#10141a")),
              QStringLiteral("dark background (#10141a). Use light/bright") + suffix);
    // Text that is not a colour counts as dark, even with "white" in it.
    EXPECT_EQ(SideColumnController::previewThemeHint(QStringLiteral("white-ish")),
              QStringLiteral("dark background (white-ish). Use light/bright") + suffix);
}

TEST(SideColumnTest, TourActionsSetTheirFlags)
{
    // Opening the AI panel also turns the vault flag off, and closing it turns both off. Opening
    // the palette or the quick actions sets just that flag; closing one leaves the other on, which
    // is why both start open in the closing rows.
    struct Row
    {
        OnboardingAction action;
        QString tab;
        bool vault, ai, palette, quickActions;
    } rows[] = {
        {OnboardingAction::openVault, "files", true, true, false, false},
        {OnboardingAction::closeVault, "ai", false, true, false, false},
        {OnboardingAction::openAIPanel, "ai", false, true, false, false},
        {OnboardingAction::closeAIPanel, "ai", false, false, false, false},
        {OnboardingAction::openSlashMenu, "ai", true, true, true, false},
        {OnboardingAction::closeSlashMenu, "ai", true, true, false, true},
        {OnboardingAction::openQuickActions, "ai", true, true, false, true},
        {OnboardingAction::closeQuickActions, "ai", true, true, true, false},
    };
    for (const Row &row : rows) {
        // The table is indexed with the action's number, so the trace is right only while the
        // table keeps the order of the enum.
        SCOPED_TRACE(RawValues<OnboardingAction>::table[int(row.action)].second);
        Column column;
        // Start: AI tab, both flags on, palette and quick actions open for the closing rows.
        column.set(QStringLiteral("ai"), true, true);
        const bool closing = row.action == OnboardingAction::closeSlashMenu
            || row.action == OnboardingAction::closeQuickActions;
        column.state.setShowSlashCommandPalette(closing);
        column.state.setShowAIQuickActions(closing);
        column.controller.handleOnboardingAction(row.action);
        EXPECT_EQ(column.state.activeSidebarTabRaw(), row.tab);
        EXPECT_EQ(column.state.showSidebar(), row.vault);
        EXPECT_EQ(column.chat.isPanelVisible(), row.ai);
        EXPECT_EQ(column.state.showSlashCommandPalette(), row.palette);
        EXPECT_EQ(column.state.showAIQuickActions(), row.quickActions);
        // The tour moves the column without recording it, so the layout remembered for the next
        // window stays the user's own.
        EXPECT_EQ(column.stored(QStringLiteral("lastSidebarVisible")), QStringLiteral("-"));
    }
}

// ---- in a window -------------------------------------------------------------

namespace {

// Opens a window with an empty document and returns once it can be used. The tests need it active,
// because shortcuts and the capture of the sidebar state go to the active window.
std::unique_ptr<MainWindowView> shownWindow()
{
    auto window = std::make_unique<MainWindowView>(MainWindowView::Document{}, WindowSettings{});
    window->resize(1200, 800);
    window->show();
    window->activateWindow();
    // EXPECT and not ASSERT: ASSERT returns without a value and does not compile in a function
    // that returns one. A failure here is reported, and the test goes on.
    EXPECT_TRUE(waitUntil([&] { return window->editorCoordinator() != nullptr && window->isActiveWindow(); }));
    return window;
}

} // namespace

TEST(SideColumnTest, CtrlShiftATogglesTheColumnOnTheAITab)
{
    Pending cleanup;
    auto window = shownWindow();
    // Hiding first gives a known start, whatever layout the window came up with.
    window->sideColumn()->hideSideColumn();
    window->state()->setActiveSidebarTabRaw(QStringLiteral("ai"));
    SideColumnView *column = window->sideColumnView();
    ASSERT_TRUE(waitUntil([&] { return !column->isVisible(); }));

    // From the editor, where the user types.
    window->editorCoordinator()->textView()->setFocus();
    // Sent to the text view, to show that the editor does not keep the key for itself while it has
    // the focus.
    QTest::keyClick(window->editorCoordinator()->textView(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(window->chat()->isPanelVisible());
    // The column slides in, so being visible is not enough: the width shows that it has really
    // opened.
    EXPECT_TRUE(waitUntil([&] { return column->isVisible() && column->width() > 300; }));
    EXPECT_TRUE(column->aiButton()->isChecked());
    // The AI tab's slot says what will be there until the panel lands.
    const auto labels = column->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](QLabel *label) { return label->isVisible() && label->text().contains("AI"); }));

    QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    // The flag changes with the key press, but the column leaves the screen only later, so just
    // the second check waits.
    EXPECT_FALSE(window->chat()->isPanelVisible());
    EXPECT_TRUE(waitUntil([&] { return !column->isVisible(); }));
}

TEST(SideColumnTest, TabButtonsAndFilesSlotInAWindow)
{
    Pending cleanup;
    auto window = shownWindow();
    window->sideColumn()->showSideColumn(QStringLiteral("ai"));
    SideColumnView *column = window->sideColumnView();
    ASSERT_TRUE(waitUntil([&] { return column->isVisible(); }));
    // A plain label stands in the vault's slot: the test only has to see that the slot shows what
    // it was given.
    auto *files = new QLabel(QStringLiteral("vault sidebar"));
    window->setVaultSidebar(files);

    // The column is already shown, so this click switches the tab and need not open anything.
    column->filesButton()->click();
    EXPECT_EQ(window->state()->activeSidebarTabRaw(), QStringLiteral("files"));
    EXPECT_TRUE(waitUntil([&] { return files->isVisible(); }));
    EXPECT_TRUE(column->filesButton()->isChecked());
    EXPECT_FALSE(column->aiButton()->isChecked());

    // A second click on the active tab clears both flags, so the whole column goes instead of
    // falling back to the AI tab.
    column->filesButton()->click(); // its own tab: the column goes
    EXPECT_FALSE(window->sideColumn()->isSideColumnVisible());
    EXPECT_TRUE(waitUntil([&] { return !column->isVisible(); }));
}

// The column slides at its own pace when opened or closed, and at the pace
// of the pane's change when a maximised pane takes the row or gives it back.
TEST(SideColumnTest, TheColumnSlidesAtThePaceOfWhatMovedIt)
{
    Pending cleanup;
    auto window = shownWindow();
    window->resize(1600, 800);
    ContentRow *row = window->contentRow();
    // The length of the slide now running in the row, or 0 when none is, so the same helper also
    // tells when a slide has ended.
    const auto slideMs = [row]() -> int {
        const QList<PaintedTransition *> running = row->findChildren<PaintedTransition *>();
        return running.isEmpty() ? 0 : running.constLast()->durationMs();
    };
    window->sideColumn()->showSideColumn(QStringLiteral("ai"));
    ASSERT_TRUE(waitUntil([&] { return row->sideColumn()->isVisible(); }));
    EXPECT_EQ(slideMs(), ContentRow::sideColumnTransitionMs);
    // The slide must be over before the next change, or the next reading could find this one
    // instead.
    ASSERT_TRUE(waitUntil([&] { return slideMs() == 0; }));

    const struct
    {
        const char *change;
        std::function<void(bool)> maximise;
    } causes[] = {
        {"editor", [&](bool on) { window->state()->setIsEditorMaximized(on); }},
        {"preview", [&](bool on) { window->state()->setIsPreviewMaximized(on); }},
    };
    // Each cause goes both ways, with a wait for the end of each slide. The widget itself hides or
    // shows at once while the transition still runs, so visibility is checked without waiting. The
    // 200 ms are the pane's pace, not the column's own.
    for (const auto &cause : causes) {
        cause.maximise(true);
        EXPECT_FALSE(row->sideColumn()->isVisible()) << cause.change;
        EXPECT_EQ(slideMs(), 200) << cause.change << " maximised";
        ASSERT_TRUE(waitUntil([&] { return slideMs() == 0; }));
        cause.maximise(false);
        EXPECT_TRUE(row->sideColumn()->isVisible()) << cause.change;
        EXPECT_EQ(slideMs(), 200) << cause.change << " restored";
        ASSERT_TRUE(waitUntil([&] { return slideMs() == 0; }));
    }
}

TEST(SideColumnTest, ANewWindowTakesTheVaultFromItsOpener)
{
    Pending cleanup;
    auto opener = shownWindow();
    // Hidden first, so that the toggle opens the vault and can't close one that is already
    // showing.
    opener->sideColumn()->hideSideColumn();
    opener->sideColumn()->toggleVault();
    ASSERT_TRUE(opener->sideColumn()->isSideColumnVisible());
    // Sent by the shell before it opens a tab: the key window captures.
    NotificationCenter::defaultCenter().post(Notifications::captureFocusedWindowSidebarState);
    ASSERT_TRUE(SidebarStateRelay::pendingState().has_value());

    auto opened = shownWindow();
    // Nothing is pending any more: the new window took the state while it was opening, so a third
    // window would not inherit it.
    EXPECT_FALSE(SidebarStateRelay::pendingState().has_value());
    EXPECT_TRUE(waitUntil([&] { return opened->state()->showSidebar(); }));
    EXPECT_EQ(opened->state()->activeSidebarTabRaw(), QStringLiteral("files"));
    EXPECT_TRUE(opened->sideColumnView()->filesButton()->isChecked());
    // The chat model follows the window's editor.
    EXPECT_EQ(opened->chat()->editor(), EditorChatLink::of(opened->editorCoordinator()));
    // The window was opened without a document, so the chat has no name to show although it
    // already has its editor.
    EXPECT_FALSE(opened->chat()->documentName().has_value());
    // The captureSidebarState command stores the same.
    opened->windowActions()->captureSidebarState();
    // The mailbox was empty after the second window took the state, so what is read here can come
    // only from the command just run.
    EXPECT_EQ(SidebarStateRelay::pendingState()->tab, QStringLiteral("files"));
}

// A vault row dragged over the AI tab while the Files tab shows: resting on
// the tab opens it (so the drop can reach the prompt); passing over it and
// moving on opens nothing. The drag goes through the window as the system
// hands it over, which finds the widget under it.
TEST(SideColumnTest, ADragRestingOnATabOpensIt)
{
    Pending cleanup;
    auto window = shownWindow();
    window->sideColumn()->showSideColumn(SideColumnController::filesTab);
    SideColumnView *column = window->sideColumnView();
    ASSERT_TRUE(waitUntil([&] { return column->isVisible() && column->aiButton()->isVisible(); }));
    QAbstractButton *ai = column->aiButton();
    // The timer is a child of the tab button and is found by its type, so the checks below can see
    // a drag being waited on without sleeping.
    QTimer *hover = ai->findChild<QTimer *>();
    ASSERT_TRUE(hover);
    EXPECT_EQ(hover->interval(), SideColumnView::dragHoverSwitchMs);

    // The events go to the native window and not to the button. Qt then looks up the widget under
    // the point, and that lookup is part of what is tested.
    QWindow *handle = window->window()->windowHandle();
    ASSERT_TRUE(handle);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/vault/Garden.md"))});
    // The middle of a widget in the coordinates of the top-level window, which is where the events
    // are delivered.
    const auto at = [&](QWidget *widget) { return widget->mapTo(window->window(), widget->rect().center()); };
    const QPoint overTab = at(ai);
    const QPoint overEditor = at(window->editorCoordinator()->textView());
    const auto enter = [&](QPoint point) {
        QDragEnterEvent event(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
    };
    // When a move lands on another widget, Qt sends a leave to the old one and an enter to the new
    // one. That is how moving to the editor stops the tab's timer.
    const auto move = [&](QPoint point) {
        QDragMoveEvent event(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
    };
    const auto leave = [&] {
        QDragLeaveEvent event;
        QApplication::sendEvent(handle, &event);
    };

    // Passing over the tab: the drag moves on to the editor.
    enter(overTab);
    EXPECT_TRUE(hover->isActive());
    move(overEditor);
    EXPECT_FALSE(hover->isActive());
    // Out of the window from the tab.
    move(overTab);
    EXPECT_TRUE(hover->isActive());
    leave();
    EXPECT_FALSE(hover->isActive());
    // With the timer stopped nothing is left that could still switch the tab, so this needs no
    // wait.
    EXPECT_EQ(window->state()->activeSidebarTabRaw(), SideColumnController::filesTab);

    // Resting on it.
    enter(overTab);
    // One pixel further is still the same tab: a hand that trembles must not keep the tab from
    // opening.
    move(overTab + QPoint(1, 0));
    EXPECT_TRUE(waitUntil([&] { return window->state()->activeSidebarTabRaw() == SideColumnController::aiTab; }));
    EXPECT_TRUE(ai->isChecked());
    EXPECT_TRUE(window->sideColumn()->isSideColumnVisible());
    leave();

    // Resting on the tab already open changes nothing.
    enter(overTab);
    // The AI tab is open now, so the timer does not even start. Running out on its own tab could
    // hide the column, as a click there does.
    EXPECT_FALSE(hover->isActive());
    leave();
}
