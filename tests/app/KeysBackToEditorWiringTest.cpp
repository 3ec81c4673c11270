// Whatever takes the keyboard for a while gives it back to the editor when it
// goes: the word typed next lands in the text, at the caret, after each
// surface of the window closes. The keys and clicks go through the X server
// (xdotool) to whichever window the window manager gave the keyboard, as a
// user's do; the offscreen platform hands the focus around in a way of its
// own and hides these faults, so the cases run on a display with a window
// manager (ctest's KeysBackToEditorUnderWindowManager starts one for them)
// and are skipped elsewhere.
#include "editor/SlashCommandMenuView.h"
#include "editor/SlashCommandPaletteOverlay.h"
#include "presentation/view/PresentationModeView.h"
#include "preview/PreviewPaneView.h"
#include "style/PaneToolbarButton.h"
#include "window/EditorPane.h"
#include "window/FindPanel.h"
#include "window/FindReplace.h"
#include "window/PreviewPane.h"
#include "window/QuickSwitcherHost.h"

#include "UnderWindowManager.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QWebEngineView>
#include <QToolButton>

#include <ostream>

namespace {

using namespace UnderWindowManager;

// Where the word typed after the surface closed goes.
enum class Caret {
    kept,           // where it was before the surface opened
    afterInsertion, // after what the surface's command put in, or over the
                    // part of it left selected to be typed over
    atEnd           // at the end of a text the surface replaced (a template)
};

struct Surface
{
    const char *name;
    Caret caret;
    // Opens the surface with real keys (or as the program does, for what
    // the user cannot call up by a key), then closes it as the user does.
    std::function<void(NoteWindow &)> openAndClose;
};

// The case's name in test output, not its bytes.
void PrintTo(const Surface &surface, std::ostream *out)
{
    *out << surface.name;
}

// ---- the surfaces -----------------------------------------------------------

void openFind(NoteWindow &w, const QString &query)
{
    press(QStringLiteral("ctrl+f"));
    auto *panel = w.view->findChild<FindPanel *>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitFor([&] { return panel->searchField()->hasFocus(); }));
    if (query.isEmpty())
        return;
    type(query);
    ASSERT_TRUE(waitFor([&] { return panel->searchField()->text() == query; }));
}

void waitFindClosed(NoteWindow &w)
{
    ASSERT_TRUE(waitFor([&] { return !w.view->state()->showSearchBar(); }));
}

QToolButton *findCloseButton(NoteWindow &w)
{
    for (QToolButton *button : w.view->findChild<FindPanel *>()->findChildren<QToolButton *>())
        if (button->toolTip().startsWith(QStringLiteral("Close search")))
            return button;
    return nullptr;
}

SlashCommandMenuView *openPalette(NoteWindow &w)
{
    press(QStringLiteral("ctrl+slash"));
    SlashCommandMenuView *palette = nullptr;
    EXPECT_TRUE(waitFor([&] {
        palette = w.view->slashPalette()->palette();
        return palette && palette->isVisible() && palette->isAncestorOf(QApplication::focusWidget());
    }));
    return palette;
}

void waitPaletteClosed(NoteWindow &w)
{
    ASSERT_TRUE(waitFor([&] { return !w.view->slashPalette()->isPaletteShown(); }));
}

// Ctrl+T: a new untitled tab beside the note.
MainWindowView *openNewTab(NoteWindow &w)
{
    press(QStringLiteral("ctrl+t"));
    MainWindowView *made = nullptr;
    EXPECT_TRUE(waitFor([&] {
        made = w.window->currentView();
        return w.window->tabCount() == 2 && made != w.view && made->editorCoordinator()
               && made->editorCoordinator()->textView()->hasFocus();
    }));
    return made;
}

// The new tab goes to a window of its own (Window ▸ Move Tab to New Window),
// which the window manager activates; then the note's window, left behind,
// is activated again by a click on its title bar.
void moveNewTabOutAndComeBack(NoteWindow &w)
{
    MainWindowView *made = openNewTab(w);
    ASSERT_NE(made, nullptr);
    QAction *move = menuItem(w.window, QStringLiteral("&Window"), QStringLiteral("Move Tab to New Window"));
    ASSERT_NE(move, nullptr);
    move->trigger();
    DocumentWindow *other = nullptr;
    ASSERT_TRUE(waitFor([&] {
        other = qobject_cast<DocumentWindow *>(made->window());
        return other && other != w.window && other->isActiveWindow();
    }));
    const QRect frame = w.window->frameGeometry();
    const int titleHeight = w.window->geometry().top() - frame.top();
    ASSERT_GT(titleHeight, 4) << "the window manager draws a title bar";
    const QPoint title(frame.left() + frame.width() / 3, frame.top() + titleHeight / 2);
    // The new window may open over the title bar: it steps aside.
    if (other->frameGeometry().contains(title)) {
        other->move(frame.right() + 20, frame.top());
        ASSERT_TRUE(waitFor([&] { return !other->frameGeometry().contains(title); }));
    }
    clickAt(title);
    ASSERT_TRUE(waitFor([&] { return w.window->isActiveWindow(); }));
}

// The preview bar's maximise button: the preview fills the row.
void maximisePreview(NoteWindow &w)
{
    click(paneBarButtonWithTip(w, QStringLiteral("Maximize preview")));
    ASSERT_TRUE(waitFor([&] { return w.view->state()->isPreviewMaximized() && w.view->editorPane()->isHidden(); }));
}

void enterPreviewOnly(NoteWindow &w)
{
    press(QStringLiteral("ctrl+3"));
    ASSERT_TRUE(waitFor([&] { return w.view->editorPane()->isHidden(); }));
}

// Chooses `item` of the View menu as the user does: by the mouse (a click on
// the menu's title, then on the item) or by the keys (Alt+V, Down to the
// item, Return).
enum class By { mouse, keys };

void chooseInViewMenu(NoteWindow &w, const QString &item, By by)
{
    QMenuBar *bar = w.window->menuBar();
    QAction *title = nullptr;
    for (QAction *action : bar->actions())
        if (action->text() == QStringLiteral("&View"))
            title = action;
    ASSERT_NE(title, nullptr);
    QMenu *menu = title->menu();
    QAction *entry = menuItem(w.window, QStringLiteral("&View"), item);
    ASSERT_NE(entry, nullptr);
    if (by == By::keys) {
        press(QStringLiteral("alt+v"));
        ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }));
        for (int step = 0; menu->activeAction() != entry; ++step) {
            ASSERT_LT(step, menu->actions().size()) << "no Down reaches " << item.toStdString();
            QAction *before = menu->activeAction();
            press(QStringLiteral("Down"));
            ASSERT_TRUE(waitFor([&] { return menu->activeAction() != before; }));
        }
        press(QStringLiteral("Return"));
    } else {
        clickAt(bar->mapToGlobal(bar->actionGeometry(title).center()));
        ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }));
        clickAt(menu->mapToGlobal(menu->actionGeometry(entry).center()));
    }
    ASSERT_TRUE(waitFor([&] { return !menu->isVisible(); }));
}

// Each way the user chooses a view mode: the View menu by the mouse and by
// the keys, the mode's key, the toolbar's button, the command palette.
enum class ModeChoice { viewMenuByMouse, viewMenuByKeys, key, toolbar, palette };

void chooseViewMode(NoteWindow &w, ViewMode mode, ModeChoice choice)
{
    const struct
    {
        ViewMode mode;
        QString menuItem, key, toolTip, paletteQuery;
    } modes[] = {
        {ViewMode::editorOnly, QStringLiteral("Editor Only"), QStringLiteral("ctrl+1"), QStringLiteral("Editor"),
         QStringLiteral("editor only")},
        {ViewMode::split, QStringLiteral("Split View"), QStringLiteral("ctrl+2"), QStringLiteral("Split"),
         QStringLiteral("split view")},
        {ViewMode::previewOnly, QStringLiteral("Preview Only"), QStringLiteral("ctrl+3"), QStringLiteral("Preview"),
         QStringLiteral("preview only")},
    };
    const auto &names = modes[int(mode)];
    ASSERT_EQ(names.mode, mode);
    switch (choice) {
    case ModeChoice::viewMenuByMouse:
        chooseInViewMenu(w, names.menuItem, By::mouse);
        break;
    case ModeChoice::viewMenuByKeys:
        chooseInViewMenu(w, names.menuItem, By::keys);
        break;
    case ModeChoice::key:
        press(names.key);
        break;
    case ModeChoice::toolbar: {
        QAbstractButton *button = nullptr;
        for (QAbstractButton *candidate : w.view->findChildren<QAbstractButton *>())
            if (candidate->toolTip().startsWith(names.toolTip + QLatin1Char(' ')) && candidate->isVisible())
                button = candidate;
        click(button);
        break;
    }
    case ModeChoice::palette:
        ASSERT_NE(openPalette(w), nullptr);
        type(names.paletteQuery);
        press(QStringLiteral("Return"));
        ASSERT_TRUE(waitFor([&] { return !w.view->slashPalette()->isPaletteShown(); }));
        break;
    }
}

// The preview maximised, then a mode chosen that shows the editor: the
// mode's panes show, the preview no longer maximised.
void leaveMaximisedPreviewByChoosing(NoteWindow &w, ViewMode mode, ModeChoice choice)
{
    maximisePreview(w);
    if (::testing::Test::HasFatalFailure())
        return;
    chooseViewMode(w, mode, choice);
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(waitFor([&] {
        return !w.view->state()->isPreviewMaximized() && w.view->editorPane()->isVisible()
               && w.view->previewPane()->isVisible() == (mode == ViewMode::split);
    })) << "the mode chosen does not show: the preview is "
        << (w.view->state()->isPreviewMaximized() ? "still maximised" : "not maximised");
}

// Preview Only, then the View menu's `item` to leave it.
void leavePreviewOnlyByTheViewMenu(NoteWindow &w, const QString &item, By by)
{
    enterPreviewOnly(w);
    chooseInViewMenu(w, item, by);
    ASSERT_TRUE(waitFor([&] { return w.view->editorPane()->isVisible(); }));
}

OnboardingManager &startTour(NoteWindow &w)
{
    QAction *tour = menuItem(w.window, QStringLiteral("&Help"), QStringLiteral("Take the Tour"));
    EXPECT_NE(tour, nullptr);
    if (tour)
        tour->trigger();
    OnboardingManager &manager = OnboardingManager::shared();
    EXPECT_TRUE(waitFor([&] { return manager.isActive(); }));
    return manager;
}

const Surface surfaces[] = {
    {"FindClosedByEscape", Caret::kept,
     [](NoteWindow &w) {
         openFind(w, QStringLiteral("line"));
         press(QStringLiteral("Escape"));
         waitFindClosed(w);
     }},
    {"FindClosedByItsCloseButton", Caret::kept,
     [](NoteWindow &w) {
         openFind(w, QStringLiteral("line"));
         click(findCloseButton(w));
         waitFindClosed(w);
     }},
    {"FindClosedByCtrlF", Caret::kept,
     [](NoteWindow &w) {
         openFind(w, QStringLiteral("line"));
         press(QStringLiteral("ctrl+f"));
         waitFindClosed(w);
     }},
    {"FindWithAnEmptyField", Caret::kept,
     [](NoteWindow &w) {
         openFind(w, QString());
         press(QStringLiteral("Escape"));
         waitFindClosed(w);
     }},
    {"FindAfterReturnToAMatch", Caret::kept,
     [](NoteWindow &w) {
         openFind(w, QStringLiteral("line"));
         press(QStringLiteral("Return"));
         ASSERT_TRUE(waitFor([&] { return w.view->findReplace()->currentSearchIndex() == 1; }));
         press(QStringLiteral("Escape"));
         waitFindClosed(w);
     }},
    {"FindInEditorOnlyMode", Caret::kept,
     [](NoteWindow &w) {
         press(QStringLiteral("ctrl+1"));
         ASSERT_TRUE(waitFor([&] { return w.view->previewPane()->isHidden(); }));
         openFind(w, QStringLiteral("line"));
         press(QStringLiteral("Escape"));
         waitFindClosed(w);
     }},
    {"CommandPaletteClosedByEscape", Caret::kept,
     [](NoteWindow &w) {
         ASSERT_NE(openPalette(w), nullptr);
         press(QStringLiteral("Escape"));
         waitPaletteClosed(w);
     }},
    {"CommandPaletteAfterItsCommand", Caret::afterInsertion,
     [](NoteWindow &w) {
         ASSERT_NE(openPalette(w), nullptr);
         type(QStringLiteral("horizontal"));
         press(QStringLiteral("Return"));
         waitPaletteClosed(w);
         ASSERT_TRUE(waitFor([&] { return w.view->text().contains(QStringLiteral("---")); }));
     }},
    {"QuickSwitcher", Caret::kept,
     [](NoteWindow &w) {
         press(QStringLiteral("ctrl+p"));
         ASSERT_TRUE(waitFor([&] { return w.view->quickSwitcher()->view() != nullptr; }));
         press(QStringLiteral("Escape"));
         ASSERT_TRUE(waitFor([&] { return w.view->quickSwitcher()->view() == nullptr; }));
     }},
    {"TemplatePickerOfANewDocument", Caret::atEnd,
     [](NoteWindow &w) {
         MainWindowView *made = openNewTab(w);
         ASSERT_NE(made, nullptr);
         QAbstractButton *card = nullptr;
         ASSERT_TRUE(waitFor([&] {
             for (QAbstractButton *button : made->findChildren<QAbstractButton *>())
                 if (button->accessibleName() == QStringLiteral("Meeting Notes") && button->isVisible())
                     card = button;
             return card != nullptr;
         }));
         click(card);
         ASSERT_TRUE(waitFor([&] { return made->text().contains(QStringLiteral("Agenda")); }));
     }},
    {"PreviewOnlyLeftByCtrl1", Caret::kept,
     [](NoteWindow &w) {
         press(QStringLiteral("ctrl+3"));
         ASSERT_TRUE(waitFor([&] { return w.view->editorPane()->isHidden(); }));
         press(QStringLiteral("ctrl+1"));
         ASSERT_TRUE(waitFor([&] { return w.view->editorPane()->isVisible(); }));
     }},
    {"PreviewOnlyLeftByCtrl2", Caret::kept,
     [](NoteWindow &w) {
         press(QStringLiteral("ctrl+3"));
         ASSERT_TRUE(waitFor([&] { return w.view->editorPane()->isHidden(); }));
         press(QStringLiteral("ctrl+2"));
         ASSERT_TRUE(waitFor([&] { return w.view->editorPane()->isVisible() && w.view->previewPane()->isVisible(); }));
     }},
    {"PreviewOnlyLeftBySplitViewInTheViewMenuByMouse", Caret::kept,
     [](NoteWindow &w) { leavePreviewOnlyByTheViewMenu(w, QStringLiteral("Split View"), By::mouse); }},
    {"PreviewOnlyLeftBySplitViewInTheViewMenuByKeys", Caret::kept,
     [](NoteWindow &w) { leavePreviewOnlyByTheViewMenu(w, QStringLiteral("Split View"), By::keys); }},
    {"PreviewOnlyLeftByEditorOnlyInTheViewMenuByMouse", Caret::kept,
     [](NoteWindow &w) { leavePreviewOnlyByTheViewMenu(w, QStringLiteral("Editor Only"), By::mouse); }},
    {"PreviewOnlyLeftByEditorOnlyInTheViewMenuByKeys", Caret::kept,
     [](NoteWindow &w) { leavePreviewOnlyByTheViewMenu(w, QStringLiteral("Editor Only"), By::keys); }},
    {"PreviewOnlyChosenAndLeftInTheViewMenuByMouse", Caret::kept,
     [](NoteWindow &w) {
         chooseInViewMenu(w, QStringLiteral("Preview Only"), By::mouse);
         ASSERT_TRUE(waitFor([&] { return w.view->editorPane()->isHidden(); }));
         chooseInViewMenu(w, QStringLiteral("Split View"), By::mouse);
         ASSERT_TRUE(waitFor([&] { return w.view->editorPane()->isVisible(); }));
     }},
    {"PreviewOnlyChosenAndLeftInTheViewMenuByKeys", Caret::kept,
     [](NoteWindow &w) {
         chooseInViewMenu(w, QStringLiteral("Preview Only"), By::keys);
         ASSERT_TRUE(waitFor([&] { return w.view->editorPane()->isHidden(); }));
         chooseInViewMenu(w, QStringLiteral("Editor Only"), By::keys);
         ASSERT_TRUE(waitFor([&] { return w.view->editorPane()->isVisible(); }));
     }},
    // The page built anew (the preview's reload, a tab's page let go and
    // shown again): the page's own widget is made after the status bar's.
    {"PreviewOnlyLeftByTheViewMenuByKeysAfterThePageWasBuiltAnew", Caret::kept,
     [](NoteWindow &w) {
         PreviewPaneView *old = w.view->previewPane()->webPreview();
         WindowState *state = w.view->state();
         state->setPreviewReloadTrigger(state->previewReloadTrigger() + 1);
         ASSERT_TRUE(waitFor([&] {
             PreviewPaneView *now = w.view->previewPane()->webPreview();
             return now != old && now->webView()->focusProxy();
         }));
         leavePreviewOnlyByTheViewMenu(w, QStringLiteral("Split View"), By::keys);
     }},
    // The menu used by the keys once, then by the mouse.
    {"ViewMenuByKeysThenPreviewOnlyLeftByMouse", Caret::kept,
     [](NoteWindow &w) {
         chooseInViewMenu(w, QStringLiteral("Split View"), By::keys);
         leavePreviewOnlyByTheViewMenu(w, QStringLiteral("Split View"), By::mouse);
     }},
    {"PreviewOnlyLeftByTheCommandPalette", Caret::kept,
     [](NoteWindow &w) {
         enterPreviewOnly(w);
         ASSERT_NE(openPalette(w), nullptr);
         type(QStringLiteral("split view"));
         press(QStringLiteral("Return"));
         waitPaletteClosed(w);
         ASSERT_TRUE(waitFor([&] { return w.view->editorPane()->isVisible(); }));
     }},
    {"PreviewOnlyLeftByTheToolbar", Caret::kept,
     [](NoteWindow &w) {
         enterPreviewOnly(w);
         QAbstractButton *split = nullptr;
         for (QAbstractButton *button : w.view->findChildren<QAbstractButton *>())
             if (button->toolTip().startsWith(QStringLiteral("Split")) && button->isVisible())
                 split = button;
         click(split);
         ASSERT_TRUE(waitFor([&] { return w.view->editorPane()->isVisible(); }));
     }},
    {"EditorPaneBarButton", Caret::afterInsertion,
     [](NoteWindow &w) {
         const QString before = w.view->text();
         click(paneBarButton(w, [](PaneToolbarButton *button) { return button->iconName() == QStringLiteral("bold"); }));
         ASSERT_TRUE(waitFor([&] { return w.view->text() != before; }));
     }},
    {"PreviewMaximisedAndRestored", Caret::kept,
     [](NoteWindow &w) {
         maximisePreview(w);
         PaneToolbarButton *restore = nullptr;
         ASSERT_TRUE(waitFor([&] {
             return (restore = paneBarButtonWithTip(w, QStringLiteral("Exit maximized preview"))) != nullptr;
         }));
         click(restore);
         ASSERT_TRUE(waitFor([&] { return !w.view->state()->isPreviewMaximized() && w.view->editorPane()->isVisible(); }));
     }},
    // A mode chosen while the preview fills the row shows, the mode the row
    // was in (Split View) too.
    {"PreviewMaximisedLeftBySplitViewInTheViewMenuByMouse", Caret::kept,
     [](NoteWindow &w) { leaveMaximisedPreviewByChoosing(w, ViewMode::split, ModeChoice::viewMenuByMouse); }},
    {"PreviewMaximisedLeftBySplitViewInTheViewMenuByKeys", Caret::kept,
     [](NoteWindow &w) { leaveMaximisedPreviewByChoosing(w, ViewMode::split, ModeChoice::viewMenuByKeys); }},
    {"PreviewMaximisedLeftByCtrl2", Caret::kept,
     [](NoteWindow &w) { leaveMaximisedPreviewByChoosing(w, ViewMode::split, ModeChoice::key); }},
    {"PreviewMaximisedLeftByTheToolbarsSplitButton", Caret::kept,
     [](NoteWindow &w) { leaveMaximisedPreviewByChoosing(w, ViewMode::split, ModeChoice::toolbar); }},
    {"PreviewMaximisedLeftBySplitViewInTheCommandPalette", Caret::kept,
     [](NoteWindow &w) { leaveMaximisedPreviewByChoosing(w, ViewMode::split, ModeChoice::palette); }},
    {"PreviewMaximisedLeftByEditorOnlyInTheViewMenuByMouse", Caret::kept,
     [](NoteWindow &w) { leaveMaximisedPreviewByChoosing(w, ViewMode::editorOnly, ModeChoice::viewMenuByMouse); }},
    {"PreviewMaximisedLeftByCtrl1", Caret::kept,
     [](NoteWindow &w) { leaveMaximisedPreviewByChoosing(w, ViewMode::editorOnly, ModeChoice::key); }},
    {"FocusModeEnded", Caret::kept,
     [](NoteWindow &w) {
         press(QStringLiteral("ctrl+shift+f"));
         ASSERT_TRUE(waitFor([&] { return w.view->state()->isFocusMode(); }));
         press(QStringLiteral("ctrl+shift+f"));
         ASSERT_TRUE(waitFor([&] { return !w.view->state()->isFocusMode(); }));
     }},
    {"PresentationEnded", Caret::kept,
     [](NoteWindow &w) {
         ASSERT_NE(openPalette(w), nullptr);
         type(QStringLiteral("present"));
         press(QStringLiteral("Return"));
         PresentationModeView *presentation = nullptr;
         ASSERT_TRUE(waitFor([&] {
             presentation = w.view->findChild<PresentationModeView *>();
             return presentation && presentation->isVisible()
                    && presentation->isAncestorOf(QApplication::focusWidget());
         }));
         press(QStringLiteral("Escape"));
         ASSERT_TRUE(waitFor([&] {
             presentation = w.view->findChild<PresentationModeView *>();
             return !presentation || !presentation->isVisible();
         }));
     }},
    {"NoticeDismissedByItsCross", Caret::kept,
     [](NoteWindow &w) {
         // A notice comes by itself (here: one that stays until dismissed).
         w.view->showFailureNotice(QStringLiteral("The preview could not be opened in a browser."));
         QAbstractButton *cross = nullptr;
         ASSERT_TRUE(waitFor([&] {
             for (QAbstractButton *button : w.view->findChildren<QAbstractButton *>())
                 if (button->accessibleName() == QStringLiteral("Dismiss") && button->isVisible())
                     cross = button;
             return cross != nullptr;
         }));
         const QPointer<QAbstractButton> gone = cross;
         click(cross);
         ASSERT_TRUE(waitFor([&] { return !gone || !gone->isVisible(); }));
     }},
    {"TourSkipped", Caret::kept,
     [](NoteWindow &w) {
         OnboardingManager &tour = startTour(w);
         press(QStringLiteral("Escape"));
         ASSERT_TRUE(waitFor([&] { return !tour.isActive(); }));
     }},
    {"TourEnded", Caret::kept,
     [](NoteWindow &w) {
         OnboardingManager &tour = startTour(w);
         for (qsizetype step = 0; tour.isActive() && step <= tour.steps().size(); ++step) {
             const int at = tour.currentStepIndex();
             press(QStringLiteral("Return"));
             ASSERT_TRUE(waitFor([&] { return !tour.isActive() || tour.currentStepIndex() != at; }));
         }
         ASSERT_FALSE(tour.isActive());
     }},
    {"TabClosedByCtrlW", Caret::kept,
     [](NoteWindow &w) {
         ASSERT_NE(openNewTab(w), nullptr);
         press(QStringLiteral("ctrl+w"));
         ASSERT_TRUE(waitFor([&] { return w.window->tabCount() == 1; }));
     }},
    {"TabClosedByItsButton", Caret::kept,
     [](NoteWindow &w) {
         ASSERT_NE(openNewTab(w), nullptr);
         QTabBar *bar = w.window->tabs()->tabBar();
         click(bar->tabButton(bar->currentIndex(), QTabBar::RightSide));
         ASSERT_TRUE(waitFor([&] { return w.window->tabCount() == 1; }));
     }},
    {"WindowLeftBehindActivatedByItsTitleBar", Caret::kept, moveNewTabOutAndComeBack},
    {"WindowAfterMergeAllWindows", Caret::kept,
     [](NoteWindow &w) {
         moveNewTabOutAndComeBack(w);
         QAction *merge = menuItem(w.window, QStringLiteral("&Window"), QStringLiteral("Merge All Windows"));
         ASSERT_NE(merge, nullptr);
         merge->trigger();
         ASSERT_TRUE(waitFor([&] { return w.delegate.windows().size() == 1 && w.window->tabCount() == 2; }));
         ASSERT_EQ(w.window->currentView(), w.view);
     }},
};

class KeysBackToEditorWiringTest : public ::testing::TestWithParam<Surface>
{
};

} // namespace

TEST_P(KeysBackToEditorWiringTest, TheWordTypedAfterTheSurfaceClosesLandsInTheText)
{
    if (!onWindowManagersDisplay())
        GTEST_SKIP() << "needs an X display with a window manager (ctest's KeysBackToEditorUnderWindowManager)";
    const Surface &surface = GetParam();
    NoteWindow w;
    ASSERT_NE(w.view, nullptr);
    w.clickAtEndOfFirstLine();
    type(QStringLiteral("A1"));
    ASSERT_TRUE(waitFor([&] { return w.view->text().startsWith(QStringLiteral("First line of the noteA1\n")); }))
        << w.view->text().toStdString();
    const int caretBefore = w.text()->textCursor().position();

    surface.openAndClose(w);
    if (::testing::Test::HasFatalFailure())
        return;

    // The editor shown now: the note's, or a new document's (a template).
    DocumentWindow *window = activeDocumentWindow();
    ASSERT_NE(window, nullptr) << "a document window holds the keyboard";
    MainWindowView *shown = window->currentView();
    HighlightingTextView *text = shown->editorCoordinator()->textView();
    const QString before = shown->text();
    int at = caretBefore;
    int over = 0;
    if (surface.caret == Caret::afterInsertion) {
        const QTextCursor caret = text->textCursor();
        at = caret.selectionStart();
        over = caret.selectionEnd() - at;
        EXPECT_GT(at, caretBefore) << "the caret stands after what the command put in";
    } else if (surface.caret == Caret::atEnd) {
        at = int(before.size());
    }
    const QString expected = QString(before).replace(at, over, QStringLiteral("B2"));

    type(QStringLiteral("B2"));
    EXPECT_TRUE(waitFor([&] { return shown->text() == expected; }))
        << "the text is\n" << shown->text().toStdString() << "\nthe keys are with "
        << describe(QApplication::focusWidget()).toStdString() << ", the active window is \""
        << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString() : "none") << '"';
}

INSTANTIATE_TEST_SUITE_P(Surfaces, KeysBackToEditorWiringTest, ::testing::ValuesIn(surfaces),
                         [](const ::testing::TestParamInfo<Surface> &info) {
                             return std::string(info.param.name);
                         });

// ---- from each control of a bar closed by Escape -----------------------------

namespace {

// A bar that closes by Escape from whichever of its controls holds the keys
// (the find bar, as it shows with and without matches and with its replace
// row; the palette and the quick switcher keep the keys in their field, and
// their rows above cover them). Its controls are not listed: the test takes
// every one in it that can hold the keys, so a control added later is
// covered as it comes.
struct EscapeBar
{
    const char *name;
    // Opens it with real keys; the keys are then in it.
    std::function<void(NoteWindow &)> open;
    // The widget the controls are in, while it shows.
    std::function<QWidget *(NoteWindow &)> bar;
    std::function<bool(NoteWindow &)> isOpen;
};

void PrintTo(const EscapeBar &bar, std::ostream *out)
{
    *out << bar.name;
}

QWidget *findBar(NoteWindow &w)
{
    return w.view->findChild<FindPanel *>();
}

bool findBarOpen(NoteWindow &w)
{
    return w.view->state()->showSearchBar();
}

const EscapeBar escapeBars[] = {
    {"FindBar", [](NoteWindow &w) { openFind(w, QStringLiteral("line")); }, findBar, findBarOpen},
    {"FindBarWithAnEmptyQuery", [](NoteWindow &w) { openFind(w, QString()); }, findBar, findBarOpen},
    {"FindBarWithNoMatch", [](NoteWindow &w) { openFind(w, QStringLiteral("nowhere")); }, findBar, findBarOpen},
    {"FindBarWithItsReplaceRow",
     [](NoteWindow &w) {
         openFind(w, QStringLiteral("line"));
         press(QStringLiteral("ctrl+alt+f"));
         ASSERT_TRUE(waitFor([&] { return w.view->findChild<FindPanel *>()->replaceField()->hasFocus(); }));
     },
     findBar, findBarOpen},
};

// The controls of `bar` the keys can be in, in the window's Tab order.
QList<QWidget *> controlsOf(QWidget *bar)
{
    QList<QWidget *> controls;
    QWidget *widget = bar;
    do {
        if ((widget == bar || bar->isAncestorOf(widget)) && widget->isVisible() && widget->isEnabled()
            && (widget->focusPolicy() & Qt::TabFocus))
            controls << widget;
        widget = widget->nextInFocusChain();
    } while (widget && widget != bar);
    return controls;
}

class KeysBackFromEachControlWiringTest : public ::testing::TestWithParam<EscapeBar>
{
};

} // namespace

// In a fresh window for each control: the note clicked into and typed in,
// the bar opened, Tab pressed once round the bar and on until the control
// holds the keys (they never leave the bar meanwhile), Escape; the word
// typed next lands at the caret.
TEST_P(KeysBackFromEachControlWiringTest, TheWordTypedAfterEscapeFromAnyControlLandsInTheText)
{
    if (!onWindowManagersDisplay())
        GTEST_SKIP() << "needs an X display with a window manager (ctest's KeysBackFromBarControlsUnderWindowManager)";
    const EscapeBar &escapeBar = GetParam();
    qsizetype count = -1;
    for (qsizetype index = 0; count < 0 || index < count; ++index) {
        NoteWindow w;
        ASSERT_NE(w.view, nullptr);
        w.clickAtEndOfFirstLine();
        type(QStringLiteral("A1"));
        ASSERT_TRUE(waitFor([&] { return w.view->text().startsWith(QStringLiteral("First line of the noteA1\n")); }))
            << w.view->text().toStdString();
        const int caret = w.text()->textCursor().position();

        escapeBar.open(w);
        if (::testing::Test::HasFatalFailure())
            return;
        QWidget *bar = escapeBar.bar(w);
        ASSERT_NE(bar, nullptr);
        const QList<QWidget *> controls = controlsOf(bar);
        if (count < 0)
            count = controls.size();
        ASSERT_GT(count, 0) << "nothing in the bar holds the keys";
        ASSERT_EQ(controls.size(), count) << "the bar shows other controls each time";
        QWidget *control = controls[index];
        const std::string name = describe(control).toStdString();
        SCOPED_TRACE("the keys in " + name);

        // Once round the bar first: Tab past its last control too.
        for (qsizetype step = 0; step < count || QApplication::focusWidget() != control; ++step) {
            ASSERT_LT(step, 2 * count) << "no Tab reaches it";
            QWidget *before = QApplication::focusWidget();
            ASSERT_TRUE(before && bar->isAncestorOf(before)) << "the keys are not in the bar but with "
                                                             << describe(before).toStdString();
            press(QStringLiteral("Tab"));
            ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() != before; }))
                << "Tab leaves the keys with " << describe(before).toStdString();
            ASSERT_TRUE(QApplication::focusWidget() && bar->isAncestorOf(QApplication::focusWidget()))
                << "Tab from " << describe(before).toStdString() << " let the keys out of the bar to "
                << describe(QApplication::focusWidget()).toStdString();
        }

        press(QStringLiteral("Escape"));
        ASSERT_TRUE(waitFor([&] { return !escapeBar.isOpen(w); })) << "Escape does not close the bar";
        const QString expected = QString(w.view->text()).insert(caret, QStringLiteral("B2"));
        type(QStringLiteral("B2"));
        EXPECT_TRUE(waitFor([&] { return w.view->text() == expected; }))
            << "the text is\n" << w.view->text().toStdString() << "\nthe keys are with "
            << describe(QApplication::focusWidget()).toStdString();
        EXPECT_TRUE(w.text()->hasFocus());
    }
}

INSTANTIATE_TEST_SUITE_P(Bars, KeysBackFromEachControlWiringTest, ::testing::ValuesIn(escapeBars),
                         [](const ::testing::TestParamInfo<EscapeBar> &info) {
                             return std::string(info.param.name);
                         });
