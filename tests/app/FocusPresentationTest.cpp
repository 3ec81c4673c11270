// Focus mode and presentation mode in the real composition: a document tab
// in its window, with the chrome in its slots.
#include "app/AppDelegate.h"
#include "app/DocumentWindow.h"

#include "chrome/FocusControlsReveal.h"
#include "chrome/WindowChrome.h"
#include "platform/OutsideText.h"
#include "platform/PaintedTransition.h"
#include "platform/UserDefaults.h"
#include "chrome/PaneBarMenuButton.h"
#include "chrome/WindowPaneBars.h"
#include "ai/engine/AIChatViewModel.h"
#include "presentation/PresentationActivity.h"
#include "presentation/PresentationState.h"
#include "presentation/SlideDeck.h"
#include "presentation/SpacedRepetitionManager.h"
#include "presentation/view/KeyboardHandler.h"
#include "presentation/view/PresentationControlBar.h"
#include "presentation/view/PresentationHelpOverlay.h"
#include "presentation/view/PresentationModeView.h"
#include "presentation/view/PresentationWebView.h"
#include "window/EditorPane.h"
#include "window/FocusModeController.h"
#include "window/FocusModeTitle.h"
#include "window/MainWindowView.h"
#include "window/PresentationLauncher.h"
#include "window/PreviewPane.h"
#include "window/SharedWindowSettings.h"
#include "window/SideColumnController.h"
#include "window/SideColumnView.h"
#include "window/SlotHost.h"
#include "window/WindowActions.h"
#include "window/WindowState.h"

#include "TestSupport.h"

#include <QApplication>
#include <QMenu>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One application composition for a test: a temporary directory, a settings file in it and a
// delegate that works on those settings. The order of the members matters. C++ destroys them in
// reverse, so the delegate goes before the settings it refers to, and the directory is removed
// last.
struct Shell
{
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("s.ini")));
    std::unique_ptr<AppDelegate> delegate = std::make_unique<AppDelegate>(*defaults);

    // The body of the destructor runs before any member is destroyed, so the delegate and its
    // settings are still alive while the windows are deleted.
    ~Shell()
    {
        for (DocumentWindow *window : delegate->windows()) {
            // The unsaved flag is cleared in each view of the window before the window is deleted,
            // so a test may leave edited text behind without a document still counting as unsaved
            // at teardown.
            for (MainWindowView *view : window->views())
                view->state()->setHasUnsavedChanges(false);
            delete window;
        }
    }
};

// Opens an untitled document and returns its view once its window is active and its editor is
// ready. A timeout is recorded as a failure through EXPECT, because gtest's ASSERT macros can't be
// used in a function that returns a value; the view is returned even then. The window is looked up
// as the first one, so the shell should have no other window yet.
MainWindowView *shownDocument(Shell &shell)
{
    MainWindowView *view = shell.delegate->openUntitled();
    DocumentWindow *window = shell.delegate->windows().first();
    window->activateWindow();
    EXPECT_TRUE(waitUntil([&] { return window->isActiveWindow() && view->editorCoordinator(); }));
    return view;
}

// The text of the page the presentation shows, once its newest page loaded.
QString shownPageText(PresentationModeView *overlay)
{
    // Not loading is not enough by itself: before the first page is requested nothing loads
    // either, so the expected URL must be set as well.
    PresentationWebView *web = overlay->webView();
    if (!waitUntil([&] { return !web->isLoadingPage() && !web->expectedURL().isEmpty(); }, 60000))
        return QStringLiteral("(no page loaded)");
    // The result is shared with the callback, since the script answers asynchronously. If the wait
    // below times out, a late answer still writes to live memory and not to a stack frame that is
    // gone. The bool tells an answer with empty text from no answer yet.
    auto result = std::make_shared<std::pair<bool, QString>>(false, QString());
    // The script runs in the application's own JavaScript world: it reads the same DOM as the page
    // but shares no variables with the page's scripts.
    web->page()->runJavaScript(QStringLiteral("document.body.innerText"), QWebEngineScript::ApplicationWorld,
                               [result](const QVariant &value) { *result = {true, value.toString()}; });
    // The outcome of this wait is not checked. After a timeout the text is still empty, so a
    // caller's contains() check fails there.
    waitUntil([&] { return result->first; }, 20000);
    return result->second;
}

// Finds an entry of the pane bar's presentation menu by its exact text, without opening the menu.
// It gives null when the bar, its menu or the entry is absent, so callers assert on the result
// before they trigger it.
QAction *presentationMenuItem(MainWindowView *view, const QString &text)
{
    auto *bar = view->findChild<WindowEditorPaneBar *>();
    if (!bar || !bar->presentationMenu())
        return nullptr;
    for (QAction *action : bar->presentationMenu()->popup()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// A saved document with `content`, opened in its own window.
MainWindowView *openedDocument(Shell &shell, const QString &name, const QByteArray &content)
{
    // The file is written into the shell's temporary directory, so files the application puts
    // beside it are removed along with it.
    QFile file(shell.dir.filePath(name));
    // A short write counts as a failure too: the number of bytes written must equal the size of
    // the content.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return nullptr;
    // Closing flushes the buffered bytes to disk; the delegate, which opens the file by its path
    // next, could otherwise read an incomplete document.
    file.close();
    MainWindowView *view = shell.delegate->openFile(file.fileName());
    // Only the editor is waited for here, not the activation of the window as in shownDocument().
    // A test that sends keys has to wait for the focus itself.
    if (view && !waitUntil([&] { return view->editorCoordinator() != nullptr; }))
        return nullptr;
    return view;
}

// QWidget::isVisible() is true only when the ancestors are visible too, so this is meaningful only
// for a window that is already shown.
bool tabBarVisible(DocumentWindow *window)
{
    return window->tabs()->tabBar()->isVisible();
}

// Simulates a pointer move with no button down over a fixed point of the view. The view must be in
// a shown window, because windowHandle() is null until the native window exists.
void movePointer(MainWindowView *view)
{
    QWindow *handle = view->window()->windowHandle();
    // The point is given in the coordinates of the top-level window, since the event is addressed
    // to that window. There the local and the scene position are the same, so `at` is passed for
    // both.
    const QPointF at = view->mapTo(view->window(), QPoint(200, 300));
    QMouseEvent move(QEvent::MouseMove, at, at, view->mapToGlobal(QPointF(200, 300)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // The event goes to the QWindow and not to a widget, so it takes the way of a real pointer
    // event through Qt's window handling and whatever listens there.
    QApplication::sendEvent(handle, &move);
}

} // namespace

TEST(FocusModeTest, TheTabBarHidesWhileFocusModeLastsAndComesBackAsItWas)
{
    // One tab: no bar before, none during (also when a tab comes), and the
    // automatic rule again after.
    {
        Shell shell;
        MainWindowView *view = shownDocument(shell);
        DocumentWindow *window = shell.delegate->windows().first();
        ASSERT_FALSE(tabBarVisible(window));
        view->focusMode()->enterFocusMode();
        // With one tab there was no bar to hide, so false is recorded. That value alone can't
        // decide what happens on leaving: by then there are two tabs.
        EXPECT_FALSE(view->focusMode()->tabBarWasVisibleBeforeFocusMode());
        MainWindowView *added = shell.delegate->openNewTab();
        ASSERT_EQ(window->tabCount(), 2);
        EXPECT_FALSE(tabBarVisible(window));
        // The new tab may have become the current one, so the tab that is in focus mode is
        // selected again before it leaves.
        window->tabs()->setCurrentWidget(view);
        view->focusMode()->exitFocusMode();
        // The bar appears although it was hidden on entering: the tab count went from 1 to 2
        // meanwhile, and the automatic rule shows a bar for two tabs.
        EXPECT_TRUE(tabBarVisible(window));
        EXPECT_NE(added, nullptr);
    }
    // Two tabs: the bar hides and comes back.
    {
        Shell shell;
        shownDocument(shell);
        MainWindowView *second = shell.delegate->openNewTab();
        DocumentWindow *window = shell.delegate->windows().first();
        ASSERT_TRUE(tabBarVisible(window));
        // The toggle goes through the window actions, as a command would, and reaches the tab in
        // front. The checks on `second` prove that it was the newly opened one.
        WindowActions::dispatch([](WindowActions &actions) { actions.toggleFocusMode(); });
        EXPECT_TRUE(second->state()->isFocusMode());
        EXPECT_TRUE(second->focusMode()->tabBarWasVisibleBeforeFocusMode());
        EXPECT_FALSE(tabBarVisible(window));
        WindowActions::dispatch([](WindowActions &actions) { actions.toggleFocusMode(); });
        EXPECT_FALSE(second->state()->isFocusMode());
        EXPECT_TRUE(tabBarVisible(window));
    }
}

// The bar belongs to the window while focus mode belongs to a tab, so two tabs can need it hidden
// at once. The test lets them leave one after the other and expects the bar only after the last
// one.
TEST(FocusModeTest, ATabLeavingFocusModeLeavesTheBarHiddenForAnotherStillInIt)
{
    Shell shell;
    MainWindowView *first = shownDocument(shell);
    MainWindowView *second = shell.delegate->openNewTab();
    DocumentWindow *window = shell.delegate->windows().first();
    ASSERT_TRUE(tabBarVisible(window));
    // Toggles focus mode in one given tab by way of the dispatched action. The ASSERT inside
    // returns from this lambda only, not from the test, so the states are checked again after the
    // calls.
    const auto toggleIn = [&](MainWindowView *tab) {
        window->tabs()->setCurrentWidget(tab);
        // Dispatch acts on whichever actions are current, and these may follow the selected tab
        // with a delay. Without this wait the toggle could land in the tab that was selected
        // before.
        ASSERT_TRUE(waitUntil([&] { return KeyWindowActions::instance().current() == tab->windowActions(); }));
        WindowActions::dispatch([](WindowActions &actions) { actions.toggleFocusMode(); });
    };

    toggleIn(first);
    toggleIn(second);
    ASSERT_TRUE(first->state()->isFocusMode() && second->state()->isFocusMode());
    // The first tab had already hidden the bar, so the second one records false. The bar must
    // still return when the second leaves last, which shows that this value is not simply
    // restored.
    EXPECT_FALSE(second->focusMode()->tabBarWasVisibleBeforeFocusMode());
    toggleIn(first);
    ASSERT_FALSE(first->state()->isFocusMode());
    EXPECT_FALSE(tabBarVisible(window)) << "the other tab is still in focus mode";
    window->tabs()->setCurrentWidget(second);
    EXPECT_FALSE(tabBarVisible(window));
    toggleIn(second);
    EXPECT_TRUE(tabBarVisible(window));

    // A tab closed in focus mode gives the bar back too.
    MainWindowView *third = shell.delegate->openNewTab();
    toggleIn(third);
    EXPECT_FALSE(tabBarVisible(window));
    // The tab is closed without leaving focus mode first, so closing has to release its hold on
    // the bar. Two tabs remain, enough for the bar to show.
    window->closeDocument(third);
    EXPECT_TRUE(tabBarVisible(window));
}

TEST(FocusModeTest, TheChromeGoesAndComesBackAndTheTitleShowsWithTheControls)
{
    Shell shell;
    MainWindowView *view = shownDocument(shell);
    // Plain widgets fill the slots that the test needs occupied; only their visibility matters
    // here.
    view->setEditorPaneBar(new QWidget);
    view->setPreviewPaneBar(new QWidget);
    view->setTemplatePicker(new QWidget);
    auto *toolbar = view->findChild<WindowToolbar *>();
    auto *status = view->findChild<WindowStatusBar *>();
    auto *overlay = view->findChild<WindowFocusOverlay *>();
    ASSERT_TRUE(toolbar && status && overlay);
    // The five pieces of chrome are read into one vector, so a single comparison checks them
    // together and a failure prints which of them differs.
    const auto chromeShown = [&] {
        return std::vector<bool>{toolbar->isVisible(), status->isVisible(),
                                 view->editorPane()->paneBar()->isVisible(),
                                 view->previewPane()->paneBar()->isVisible(),
                                 view->editorPane()->templatePicker()->isVisible()};
    };
    EXPECT_EQ(chromeShown(), std::vector<bool>(5, true));
    EXPECT_FALSE(view->focusModeTitle()->isShown());

    view->focusMode()->enterFocusMode();
    EXPECT_EQ(chromeShown(), std::vector<bool>(5, false));
    EXPECT_TRUE(overlay->isVisible());
    FocusModeTitle *title = view->focusModeTitle();
    EXPECT_TRUE(title->isShown());
    EXPECT_EQ(title->text(), QStringLiteral("Untitled"));
    EXPECT_EQ(title->y(), 12);
    // The label is at least as wide as its text, so no glyph is cut off at the edge.
    EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text()));
    // A title too long for the room between the corners ends in "…", whole
    // glyphs only, clear of the controls at the top right.
    const QString longTitle = QString(200, QLatin1Char('W'));
    title->setTitle(longTitle);
    EXPECT_TRUE(title->text().endsWith(QStringLiteral("…")));
    // The shortened label keeps the whole title in its tooltip, in the form that plainToolTip()
    // gives it.
    EXPECT_EQ(title->toolTip(), plainToolTip(longTitle));
    EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text()));
    // The title keeps sideRoom free on both sides, with one pixel of tolerance at each edge.
    EXPECT_GE(title->x(), FocusModeTitle::sideRoom - 1);
    EXPECT_LE(title->geometry().right(), view->width() - FocusModeTitle::sideRoom + 1);
    // The overlay's position is mapped into the view first, so that both edges are compared in the
    // same coordinates whatever the overlay's direct parent is.
    EXPECT_LT(title->geometry().right(), overlay->mapTo(view, QPoint(0, 0)).x());
    title->setTitle(QStringLiteral("Untitled"));

    // The controls hide 2 s after they were shown; the title goes with them.
    EXPECT_TRUE(overlay->reveal()->hideTimer().isActive());
    EXPECT_EQ(overlay->reveal()->hideTimer().interval(), 2000);
    EXPECT_TRUE(overlay->reveal()->hideTimer().isSingleShot());
    // The timeout handler is called directly, so the test doesn't have to sit through the 2
    // seconds; the timer's settings were checked separately above.
    overlay->reveal()->hideTimerFired();
    EXPECT_FALSE(view->state()->showFocusModeControls());
    EXPECT_FALSE(title->isShown());
    // isShown() turns false at once, while the widget itself may be hidden a little later, hence
    // the wait.
    EXPECT_TRUE(waitUntil([&] { return title->isHidden(); }));

    // Focus mode is left while its controls are hidden, and the chrome must come back all the
    // same.
    view->focusMode()->exitFocusMode();
    EXPECT_EQ(chromeShown(), std::vector<bool>(5, true));
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_FALSE(title->isShown());
}

// With the side column open on the right, the controls and the title keep
// to the panes: the column's header buttons stay uncovered. On the left the
// column is clear of the corner anyway.
TEST(FocusModeTest, TheControlsKeepClearOfTheSideColumn)
{
    // The side is set before the window is created, so the column starts on the right: false
    // stands for right and true for left, as the positions checked below confirm.
    UserDefaults::standard().setValue(SharedWindowSettings::aiPanelSideKey, false);
    Shell shell;
    MainWindowView *view = shownDocument(shell);
    view->window()->resize(1400, 800);
    auto *overlay = view->findChild<WindowFocusOverlay *>();
    ASSERT_TRUE(overlay);
    view->sideColumn()->showSideColumn(SideColumnController::filesTab);
    SideColumnView *column = view->sideColumnView();
    ASSERT_TRUE(waitUntil([&] { return column->isVisible(); }));
    view->focusMode()->enterFocusMode();
    ASSERT_TRUE(overlay->isVisible());
    // The overlay and the column need not share a parent, so both rectangles are mapped into the
    // view before they are compared.
    const auto inView = [view](QWidget *widget) { return QRect(widget->mapTo(view, QPoint(0, 0)), widget->size()); };
    view->focusModeTitle()->setTitle(QString(200, QLatin1Char('W')));
    // The layout settles after the calls return, so the position is waited for and not read at
    // once.
    EXPECT_TRUE(waitUntil([&] { return inView(overlay).right() < inView(column).left(); }))
        << "controls over the side column";
    EXPECT_LT(view->focusModeTitle()->geometry().right(), inView(overlay).left());
    // QRect::right() is the last pixel inside the rectangle, so a gap of 12 pixels means width -
    // 13. In a view 1400 wide the controls end at pixel 1387 and pixels 1388 to 1399 stay free.
    const int corner = view->width() - 13;
    EXPECT_LT(inView(overlay).right(), corner);

    // The column moving to the left, or closing, gives the corner back.
    UserDefaults::standard().setValue(SharedWindowSettings::aiPanelSideKey, true);
    EXPECT_TRUE(waitUntil([&] { return inView(column).right() < view->width() / 2; }));
    EXPECT_TRUE(waitUntil([&] { return inView(overlay).right() == corner; }));
    view->sideColumn()->hideSideColumn();
    EXPECT_TRUE(waitUntil([&] { return !column->isVisible(); }));
    // With the column on the left the controls were in the corner already, so hiding it must not
    // move them.
    EXPECT_EQ(inView(overlay).right(), corner);
    view->focusMode()->exitFocusMode();
}

TEST(FocusModeTest, PointerMovementRevealsHiddenControlsOnceAndEnteringThemRestartsTheDelay)
{
    Shell shell;
    MainWindowView *view = shownDocument(shell);
    auto *overlay = view->findChild<WindowFocusOverlay *>();
    view->focusMode()->enterFocusMode();
    // The controls are shown on entering, so they are hidden by hand first; otherwise the movement
    // below would have nothing to reveal.
    overlay->reveal()->hideTimerFired();
    ASSERT_FALSE(view->state()->showFocusModeControls());

    // Movement over the content while hidden: shown again, the delay running.
    movePointer(view);
    EXPECT_TRUE(view->state()->showFocusModeControls());
    EXPECT_TRUE(view->focusModeTitle()->isShown());
    EXPECT_TRUE(overlay->reveal()->hideTimer().isActive());

    // Movement while shown does not hold them up.
    overlay->reveal()->hideTimerFired();
    movePointer(view);
    EXPECT_TRUE(view->state()->showFocusModeControls());
    // The spy is created only after the controls have been revealed, so it counts just the second
    // movement, which must not signal a change.
    QSignalSpy changes(view->state(), &WindowState::showFocusModeControlsChanged);
    movePointer(view);
    EXPECT_EQ(changes.count(), 0);

    // Entering the controls' region restarts the delay even while shown.
    overlay->reveal()->hideTimerFired();
    // The enter event is sent straight to the overlay, so this exercises the controls' own
    // handling and not the pointer tracking of the window.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), overlay->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(overlay, &enter);
    EXPECT_TRUE(view->state()->showFocusModeControls());
    EXPECT_TRUE(overlay->reveal()->hideTimer().isActive());

    // Outside focus mode the pointer changes nothing.
    view->focusMode()->exitFocusMode();
    // The flag is set to false by hand, so that a wrong reveal outside focus mode would show up as
    // true.
    view->state()->setShowFocusModeControls(false);
    movePointer(view);
    EXPECT_FALSE(view->state()->showFocusModeControls());
}

TEST(PresentationTest, StartAndExitWithFocusModeOffAndOn)
{
    Shell shell;
    MainWindowView *view = shownDocument(shell);
    PresentationLauncher *presentation = view->presentation();
    // Both passes use the same document. The first one ends with both modes off, so the second
    // starts from a known state and then turns focus mode on itself.
    for (const bool focusBefore : {false, true}) {
        if (focusBefore)
            view->focusMode()->enterFocusMode();
        WindowActions::dispatch([](WindowActions &actions) { actions.startPresentation(PlayMode::flashCards); });
        EXPECT_EQ(presentation->presentationPlayMode(), PlayMode::flashCards);
        EXPECT_TRUE(view->state()->isFocusMode());
        EXPECT_TRUE(view->state()->showPresentationMode());
        // A QPointer becomes null when its widget is destroyed, which lets the end of the pass
        // check the deletion without touching freed memory.
        QPointer<QWidget> overlay = presentation->overlay();
        ASSERT_TRUE(overlay);
        EXPECT_TRUE(overlay->isVisible());
        EXPECT_TRUE(PresentationActivity::isPresentationActive());
        // The window as it was fades out over all of the top-level window,
        // above the tab bar that focus mode hides and the view's own layers.
        const auto fadeOnTop = [view] {
            QWidget *top = view->window();
            QWidget *topmost = nullptr;
            // Qt keeps child widgets in stacking order, later ones above earlier ones, so the last
            // visible child is the topmost. If none is visible the pointer stays null and the
            // check below gives false.
            for (QObject *child : top->children()) {
                if (auto *widget = qobject_cast<QWidget *>(child); widget && widget->isVisible())
                    topmost = widget;
            }
            return qobject_cast<PaintedTransition *>(topmost) && topmost->geometry() == top->rect();
        };
        EXPECT_TRUE(fadeOnTop()) << "entering, focus mode before: " << focusBefore;
        // Posted layout requests could still move or restack widgets, so they are delivered now
        // and the fade is checked a second time.
        QCoreApplication::sendPostedEvents(); // the layouts focus mode asked for
        EXPECT_TRUE(fadeOnTop()) << focusBefore;

        // An empty document has no cards: the empty state's Close leaves
        // presentation and focus mode, whatever focus mode was before.
        auto *exit = overlay->findChild<QPushButton *>(QStringLiteral("emptyStateClose"));
        ASSERT_TRUE(exit);
        EXPECT_EQ(exit->text(), QStringLiteral("Close"));
        EXPECT_TRUE(exit->isVisible());
        exit->click();
        EXPECT_FALSE(view->state()->showPresentationMode());
        EXPECT_FALSE(view->state()->isFocusMode()) << focusBefore;
        EXPECT_TRUE(fadeOnTop()) << "leaving, focus mode before: " << focusBefore;
        EXPECT_FALSE(PresentationActivity::isPresentationActive());
        // The launcher lets go of the overlay at once, while the widget lives on until its
        // deferred deletion: the click being handled came from a button inside it.
        EXPECT_EQ(presentation->overlay(), nullptr);
        // It goes once its own click has returned.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(overlay.isNull());
    }
}

TEST(PresentationTest, TheOverlayLiesAboveEverythingAndTakesEscapeFirst)
{
    Shell shell;
    MainWindowView *view = shownDocument(shell);
    // The palette is opened first because it handles Escape as well; the end of the test shows
    // which of the two received the key.
    view->state()->setShowSlashCommandPalette(true);
    view->addTopBanner(new QLabel(QStringLiteral("banner")));
    view->presentation()->startPresentation(PlayMode::slides);
    QWidget *overlay = view->presentation()->overlay();
    ASSERT_TRUE(overlay);
    // The three points are the middle of the view, the top centre where the banner lies, and a
    // corner. childAt() returns the deepest widget, so a child of the overlay counts as the
    // overlay.
    for (const QPoint at : {view->rect().center(), QPoint(view->width() / 2, 20), QPoint(10, 10)}) {
        QWidget *hit = view->childAt(at);
        EXPECT_TRUE(hit == overlay || overlay->isAncestorOf(hit)) << at.x() << "," << at.y();
    }
    // A banner that arrives during the presentation stays below it.
    view->addTopBanner(new QLabel(QStringLiteral("later")));
    QWidget *hit = view->childAt(QPoint(view->width() / 2, 20));
    EXPECT_TRUE(hit == overlay || overlay->isAncestorOf(hit));

    // Escape goes to the presentation, not to the palette's own Escape.
    ASSERT_TRUE(waitUntil([&] { return overlay->hasFocus(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(view->state()->showPresentationMode());
    // The palette is still open, so the one key press ended the presentation and went no further.
    EXPECT_TRUE(view->state()->showSlashCommandPalette());
}

TEST(PresentationTest, FlashCardsOfASavedDocumentBuildTheirDeckAndReviewFile)
{
    Shell shell;
    const QString path = shell.dir.filePath(QStringLiteral("Cards.md"));
    {
        // The inner scope closes the file, and so flushes it, before the delegate opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("What is 2+2?\n???\n4\n---\nCapital of France?\n???\nParis\n---\nLargest planet?\n???\nJupiter\n");
    }
    MainWindowView *view = shell.delegate->openFile(path);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitUntil([&] { return view->editorCoordinator() != nullptr; }));

    SlideDeckContent deck;
    std::unique_ptr<SpacedRepetitionManager> store;
    // The factory replaces the real presentation view with a bare widget and keeps what the
    // launcher hands over, so the deck and the review store can be tested without a web page. It
    // captures locals by reference and must not be called after they are gone.
    view->presentation()->setOverlayFactory([&](const PresentationLauncher::Inputs &inputs) {
        // A document without a file passes no URL; the path is then empty.
        const QString file = inputs.fileURL ? inputs.fileURL->toLocalFile() : QString();
        deck = SlideDeck::parseDocument(inputs.markdownContent, file, inputs.playMode);
        store = std::make_unique<SpacedRepetitionManager>(file);
        return new QWidget;
    });
    WindowActions::dispatch([](WindowActions &actions) { actions.startPresentation(PlayMode::flashCards); });
    // The deck's cards hold the questions only, in the order of the document; the answers are not
    // part of these strings.
    EXPECT_EQ(deck.cards, (QStringList{"What is 2+2?", "Capital of France?", "Largest planet?"}));
    ASSERT_TRUE(store);
    // One review is enough to create the file. Its name comes from the document's: Cards.md gives
    // .Cards.flashcards.json in the same directory.
    store->review(SpacedRepetitionManager::cardId(deck.flashCards.first()), ReviewRating::good);
    EXPECT_TRUE(QFileInfo::exists(shell.dir.filePath(QStringLiteral(".Cards.flashcards.json"))));
    view->presentation()->exitPresentation();
}

TEST(PresentationTest, PlayAsSlidesFromThePaneBarMovesWithTheKeysAndEscapeLeaves)
{
    Shell shell;
    MainWindowView *view = shownDocument(shell);
    // The text is set in the editor and never saved, so the slides have to come from the current
    // text and not from a file.
    view->editorPane()->setText(QStringLiteral("# Deck\n\n---\n\n## Second slide\n\ntext\n"));
    // The title slide first (its title the document's first heading), then
    // the sections.
    QAction *play = presentationMenuItem(view, QStringLiteral("Play as Slides"));
    ASSERT_TRUE(play);
    play->trigger();
    auto *overlay = qobject_cast<PresentationModeView *>(view->presentation()->overlay());
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(view->state()->isFocusMode());
    EXPECT_TRUE(shownPageText(overlay).contains(QLatin1String("Deck")));
    // The pointer brings the presentation's controls, not focus mode's title.
    movePointer(view);
    EXPECT_FALSE(view->findChild<FocusModeTitle *>()->isShown());

    // Keys are sent to whichever widget has the focus, so the test waits until that is the view
    // that captures them.
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == overlay->captureView(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(overlay->state()->actualIndex(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    // Index 0 is the title slide, 1 the section with "# Deck" and 2 the one with "Second slide",
    // so two presses of Right are needed to get there.
    EXPECT_EQ(overlay->state()->actualIndex(), 2);
    // The index changes with the key press, but the page follows with a fade. Reading the text
    // before the timer stops could still give the previous slide.
    ASSERT_TRUE(waitUntil([&] { return !overlay->state()->fadeTimer().isActive(); }));
    EXPECT_TRUE(shownPageText(overlay).contains(QLatin1String("Second slide")));

    // The focus is waited for again, since the page has changed since the last key.
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == overlay->captureView(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(view->state()->showPresentationMode());
    EXPECT_FALSE(view->state()->isFocusMode());
    EXPECT_EQ(view->presentation()->overlay(), nullptr);
}

TEST(PresentationTest, FlashCardsRevealWithSpaceAndARatingWritesTheReviewFile)
{
    Shell shell;
    MainWindowView *view = openedDocument(shell, QStringLiteral("Study.md"),
                                          "What is 2+2?\n???\n4\n---\nCapital of France?\n???\nParis\n");
    ASSERT_NE(view, nullptr);
    // openedDocument() doesn't activate the window, and without an active window no widget would
    // get the focus that the keys below need.
    view->window()->activateWindow();
    QAction *cards = presentationMenuItem(view, QStringLiteral("Flash Cards"));
    ASSERT_TRUE(cards);
    cards->trigger();
    auto *overlay = qobject_cast<PresentationModeView *>(view->presentation()->overlay());
    ASSERT_TRUE(overlay);
    auto *hint = overlay->findChild<QLabel *>();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == overlay->captureView(); }));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(overlay->state()->isAnswerRevealed());
    // The question "What is 2+2?" contains no 4, so the digit shows that the answer is on the
    // page.
    EXPECT_TRUE(shownPageText(overlay).contains(QLatin1String("4")));
    QWidget *good = overlay->findChild<QWidget *>(QStringLiteral("rating-3"));
    ASSERT_TRUE(good);
    EXPECT_TRUE(good->isVisible());
    EXPECT_FALSE(hint && hint->isVisible() && hint->text().startsWith(QLatin1String("Click or press Space")));

    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == overlay->captureView(); }));
    // The key 3 gives the same rating as the button named rating-3. It stores the review and moves
    // on to the next card, index 0 to 1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_3);
    EXPECT_TRUE(QFileInfo::exists(shell.dir.filePath(QStringLiteral(".Study.flashcards.json"))));
    EXPECT_EQ(overlay->state()->actualIndex(), 1);
    // The next card starts with its answer hidden, so its rating buttons must be hidden too.
    EXPECT_FALSE(good->isVisible());
    view->presentation()->exitPresentation();
}

TEST(PresentationTest, TheBarHelpAndFormatWithAIWorkFromTheirButtons)
{
    Shell shell;
    MainWindowView *view =
        openedDocument(shell, QStringLiteral("Three.md"), "One?\n???\n1\n---\nTwo?\n???\n2\n---\nThree?\n???\n3\n");
    ASSERT_NE(view, nullptr);
    QAction *cards = presentationMenuItem(view, QStringLiteral("Flash Cards"));
    ASSERT_TRUE(cards);
    cards->trigger();
    auto *overlay = qobject_cast<PresentationModeView *>(view->presentation()->overlay());
    ASSERT_TRUE(overlay);
    PresentationControlBar *bar = overlay->controlBar();
    EXPECT_EQ(bar->counterLabel()->text(), QStringLiteral("1 / 3"));
    // No card has been reviewed yet, so all three are due.
    EXPECT_EQ(bar->dueLabel()->text(), QStringLiteral("3 due"));

    QToolButton *answer = bar->button(QStringLiteral("answer"));
    EXPECT_EQ(answer->toolTip(), QStringLiteral("Show Answer (Space)"));
    QTest::mouseClick(answer, Qt::LeftButton);
    QWidget *good = overlay->findChild<QWidget *>(QStringLiteral("rating-3"));
    ASSERT_TRUE(good && good->isVisible());
    QTest::mouseClick(good, Qt::LeftButton);
    EXPECT_EQ(bar->counterLabel()->text(), QStringLiteral("2 / 3"));
    // One "good" rating changes both labels: the position goes from 1 to 2 of 3, and the rated
    // card is no longer due, which leaves 2.
    EXPECT_EQ(bar->dueLabel()->text(), QStringLiteral("2 due"));

    // "?" opens the help card; a click on the dimmed area closes it.
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == overlay->captureView(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Question, Qt::ShiftModifier);
    PresentationHelpOverlay *help = overlay->helpOverlay();
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->isVisible());
    // The click lands 4 pixels from the left edge at half height, which is on the dimmed area
    // beside the card.
    QTest::mouseClick(help, Qt::LeftButton, Qt::NoModifier, QPoint(4, help->height() / 2));
    EXPECT_TRUE(waitUntil([&] { return overlay->helpOverlay() == nullptr; }));

    // "Format with AI" leaves at once and asks the chat a moment later.
    QList<std::function<void()>> later;
    // Delayed calls are collected here instead of being run by a timer. The test can check the
    // state in between and then make the call itself, without waiting 300 ms.
    overlay->state()->setDelayedCall([&](int ms, std::function<void()> call) {
        EXPECT_EQ(ms, 300);
        later << call;
    });
    QTest::mouseClick(bar->button(QStringLiteral("help")), Qt::LeftButton);
    help = overlay->helpOverlay();
    ASSERT_TRUE(help);
    auto *format = help->findChild<QPushButton *>(QStringLiteral("formatWithAI"));
    ASSERT_TRUE(format);
    // The chat panel is closed beforehand, so that its opening later can be put down to the
    // delayed call.
    view->chat()->setIsPanelVisible(false);
    QTest::mouseClick(format, Qt::LeftButton);
    EXPECT_FALSE(view->state()->showPresentationMode());
    EXPECT_FALSE(view->chat()->isPanelVisible());
    // Exactly one call is pending and has not run, which is why the panel is still closed although
    // the presentation has ended.
    ASSERT_EQ(later.size(), 1);
    // The overlay's deferred deletion is carried out before the call is made, so the call has to
    // work without the presentation that scheduled it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    later.first()();
    EXPECT_TRUE(view->chat()->isPanelVisible());
    EXPECT_EQ(view->state()->activeSidebarTabRaw(), QStringLiteral("ai"));
    // The request went out; it ends here, with the window still whole.
    view->chat()->stopGenerating();
}
