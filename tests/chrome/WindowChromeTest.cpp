// The chrome in a real document window: each control, observed by its effect.
#include "app/AppDelegate.h"
#include "app/DocumentWindow.h"
#include "settings/SettingsView.h"
#include "chrome/AIStreamingBar.h"
#include "chrome/FocusControlsReveal.h"
#include "chrome/PathBreadcrumbView.h"
#include "chrome/SpotlightAnchors.h"
#include "chrome/ToolbarButtons.h"
#include "chrome/ToolbarMenus.h"
#include "chrome/ToolbarPickers.h"
#include "chrome/ToolbarView.h"
#include "chrome/WindowChrome.h"
#include "document/ThemeManager.h"
#include "editor/EditorSettings.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/MarkdownEditorView.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/UserDefaults.h"
#include "preview/DocumentViewModel.h"
#include "preview/PreviewPaneView.h"
#include "window/MainWindowView.h"
#include "window/SharedWindowSettings.h"
#include "window/WindowState.h"

#include "ShownToolTip.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Opens one untitled document in a real window for each test. The helpers look their objects up on
// every call and keep no pointers, because focus mode rebuilds the toolbar's items and a new tab
// changes the current view.
class WindowChromeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        delegate = std::make_unique<AppDelegate>(UserDefaults::standard());
        delegate->openUntitled();
        // The fixture takes ownership of the window the delegate has just opened.
        window.reset(delegate->keyWindow());
        window->show();
        window->activateWindow();
        // The editor's coordinator and the window's actions may come only once the event loop has
        // run. Without both waits, typing and toolbar clicks could arrive before anything handles
        // them. A failed ASSERT here keeps the test body from running.
        ASSERT_TRUE(waitUntil([&] { return view()->editorCoordinator() != nullptr; }));
        ASSERT_TRUE(waitUntil([&] { return view()->windowActions() != nullptr; }));
    }
    void TearDown() override
    {
        // Typing leaves the document with unsaved changes; the flag is cleared so that the window
        // is not destroyed in that state.
        view()->state()->setHasUnsavedChanges(false);
        window.reset();
    }

    MainWindowView *view() const { return window->currentView(); }
    WindowState *state() const { return view()->state(); }
    DocumentViewModel *model() const { return view()->viewModel(); }
    ToolbarView *toolbar() const { return view()->findChild<WindowToolbar *>()->toolbar(); }
    QWidget *anchor(const char *id) const { return toolbar()->anchors().widget(QString::fromLatin1(id)); }
    EditorControlsGroup *editorControls() const
    {
        return qobject_cast<EditorControlsGroup *>(anchor("toolbar.scrollSync")->parentWidget());
    }
    // ASSERT_TRUE returns from this helper alone. A null widget marks the test as failed, but the
    // caller goes on with its next line.
    static void click(QWidget *widget)
    {
        ASSERT_TRUE(widget);
        QTest::mouseClick(widget, Qt::LeftButton);
    }
    void type(const QString &text)
    {
        HighlightingTextView *textView = view()->editor()->textView();
        textView->setFocus();
        const QStringList lines = text.split(QLatin1Char('\n'));
        // Line breaks are sent as Return presses between the parts. For "a\n\nb" the parts are
        // "a", an empty one and "b", so the keys are a, Return, Return, b.
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(textView, Qt::Key_Return);
            QTest::keyClicks(textView, lines[i]);
        }
    }

    std::unique_ptr<AppDelegate> delegate; // outlives its windows
    std::unique_ptr<DocumentWindow> window;
};

} // namespace

TEST_F(WindowChromeTest, EveryToolbarControlReachesTheWindow)
{
    UserDefaults &store = view()->sharedSettings()->store();
    // The starting values are remembered because these settings are shared: the effects below are
    // judged as a change from them, and the restore steps write them back.
    const bool scrollSyncBefore = view()->sharedSettings()->editor().scrollSyncEnabled;
    const bool highlightingOffBefore = store.boolValue(EditorSettingKeys::debugDisableHighlighting, false);
    auto *picker = qobject_cast<ViewModePicker *>(anchor("toolbar.viewMode"));
    ASSERT_TRUE(picker);
    QSignalSpy newDocument(view(), &MainWindowView::newDocumentRequested);
    const int tabsBefore = window->tabs()->count();
    // Typed before the table runs, since its "preview only" row hides the editor. The theme row
    // later looks for the theme's colour in the HTML rendered from this page.
    type(QStringLiteral("# A page to theme"));
    const DocumentTheme academic = *ThemeManager::shared().theme(QStringLiteral("academic"));
    const DocumentTheme themeBefore = model()->selectedTheme();

    // The rows share one window and build on each other. "split" brings back the editor that
    // "preview only" hid, and the vault and AI rows set the same sidebar tab one after the other.
    const struct
    {
        const char *control;
        std::function<void()> press;
        // Separate from the press so that it can be polled: some effects show only after the event
        // loop has run.
        std::function<bool()> effect;
        // Settings shared with every window (and with other test processes)
        // go back as soon as their effect was seen.
        std::function<void()> restore = {};
    } table[] = {
        {"editor only", [&] { click(picker->button(ViewMode::editorOnly)); },
         [&] { return view()->editor()->isVisible() && !view()->preview()->isVisible(); }},
        {"preview only", [&] { click(picker->button(ViewMode::previewOnly)); },
         [&] { return !view()->editor()->isVisible() && view()->preview()->isVisible(); }},
        {"split", [&] { click(picker->button(ViewMode::split)); },
         [&] { return view()->editor()->isVisible() && view()->preview()->isVisible(); }},
        {"scroll sync", [&] { click(anchor("toolbar.scrollSync")); },
         [&] { return view()->sharedSettings()->editor().scrollSyncEnabled != scrollSyncBefore; },
         [&] { store.setValue(EditorSettingKeys::scrollSyncEnabled, scrollSyncBefore); }},
        {"highlighting", [&] { click(anchor("toolbar.highlight")); },
         [&] { return store.boolValue(EditorSettingKeys::debugDisableHighlighting, false) != highlightingOffBefore; },
         [&] { store.setValue(EditorSettingKeys::debugDisableHighlighting, highlightingOffBefore); }},
        {"vault", [&] { click(anchor("toolbar.vault")); },
         [&] { return state()->showSidebar() && state()->activeSidebarTabRaw() == "files"; }},
        {"AI", [&] { click(anchor("toolbar.ai")); },
         [&] { return state()->isAIPanelVisible() && state()->activeSidebarTabRaw() == "ai"; }},
        {"help", [&] { click(anchor("toolbar.help")); }, [&] { return state()->showKeyboardShortcuts(); }},
        {"export", [&] { click(anchor("toolbar.export")); }, [&] { return model()->showPDFPreviewSheet(); }},
        {"theme", [&] {
             auto *theme = qobject_cast<ThemePicker *>(anchor("toolbar.theme"));
             // The menu is filled without opening it, so no popup takes the input away from the
             // rows that follow.
             theme->rebuildMenu();
             theme->menu()->actions().first()->trigger(); // Academic
         },
         [&] {
             // The id alone would only prove that the model was told. The background colour in the
             // HTML proves that the preview was rendered again; letter case is ignored because
             // colour codes may be written either way.
             return model()->selectedTheme().id == "academic"
                 && model()->renderedHTML().contains(academic.backgroundColor, Qt::CaseInsensitive);
         },
         [&] { model()->setSelectedTheme(themeBefore); }},
        {"Custom Theme...", [&] {
             auto *theme = qobject_cast<ThemePicker *>(anchor("toolbar.theme"));
             theme->rebuildMenu();
             theme->menu()->actions().last()->trigger();
         },
         [&] {
             // The settings are a top-level window and no child of the document window, so they
             // are searched for among all top-level widgets. Both must hold: the view is visible
             // and the stored tab is "themes".
             for (QWidget *top : QApplication::topLevelWidgets())
                 if (qobject_cast<SettingsView *>(top) && top->isVisible())
                     return UserDefaults::standard().stringValue("settingsSelectedTab") == "themes";
             return false;
         },
         [&] { UserDefaults::standard().remove("settingsSelectedTab"); }},
        // Last: the new tab becomes the window's current document.
        {"new tab", [&] {
             // The button has no anchor and is found by its icon. The loop runs over the list of
             // actions taken before the click, so it is not disturbed when the click changes the
             // current document.
             for (QAction *action : toolbar()->actions())
                 if (auto *button = qobject_cast<ToolbarButton *>(toolbar()->widgetForAction(action));
                     button && button->iconName() == "plus")
                     click(button);
         },
         [&] { return newDocument.count() == 1 && window->tabs()->count() == tabsBefore + 1; }},
    };
    // EXPECT and not ASSERT, so a row that fails still reaches its restore step and the remaining
    // rows still run.
    for (const auto &row : table) {
        row.press();
        EXPECT_TRUE(waitUntil(row.effect)) << row.control;
        if (row.restore)
            row.restore();
    }
    // The "Custom Theme..." row left the settings window open; it would stay around for the tests
    // after this one.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (qobject_cast<SettingsView *>(top))
            top->close();
    // Deletes any other document window. deleteLater() waits for the event loop, so no widget in
    // the list being walked disappears during the loop.
    for (auto *extra : QApplication::topLevelWidgets())
        if (auto *other = qobject_cast<DocumentWindow *>(extra); other && other != window.get())
            other->deleteLater();
}

TEST_F(WindowChromeTest, FocusModeRemovesTheBarsAndRestoresThem)
{
    // Looked up once and used throughout: the status bar and the overlay are hidden and shown
    // again, while the toolbar's own items are removed and rebuilt.
    auto *status = view()->findChild<WindowStatusBar *>();
    auto *overlay = view()->findChild<WindowFocusOverlay *>();
    ASSERT_TRUE(status && overlay);
    EXPECT_TRUE(toolbar()->isVisible());
    EXPECT_TRUE(status->isVisible());
    EXPECT_FALSE(overlay->isVisible());

    // This click removes the very button that received it, so its pointer must not be used
    // afterwards.
    click(anchor("toolbar.focus"));
    EXPECT_TRUE(state()->isFocusMode());
    EXPECT_FALSE(toolbar()->isVisible());
    EXPECT_TRUE(toolbar()->actions().isEmpty());
    EXPECT_FALSE(status->isVisible());
    EXPECT_TRUE(overlay->isVisible());

    // The controls fade out 2 s after they were shown and come back when the
    // pointer enters them.
    overlay->reveal()->hideTimerFired();
    // The slot is called directly to save the two seconds. The flag changes at once, while the
    // opacity is animated and has to be waited for.
    EXPECT_FALSE(state()->showFocusModeControls());
    EXPECT_TRUE(waitUntil([&] { return overlay->opacity() == 0.0; }));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), overlay->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(overlay, &enter);
    EXPECT_TRUE(state()->showFocusModeControls());
    // Coming back also starts the countdown again, so the controls do not stay up for good after
    // one visit of the pointer.
    EXPECT_TRUE(overlay->reveal()->hideTimer().isActive());
    EXPECT_TRUE(waitUntil([&] { return overlay->opacity() == 1.0; }));

    // The preview button follows the view mode; the exit button leaves focus mode.
    EXPECT_EQ(overlay->previewButton()->toolTip(), QStringLiteral("Hide Preview"));
    click(overlay->previewButton());
    EXPECT_EQ(state()->viewMode(), ViewMode::editorOnly);
    EXPECT_EQ(overlay->previewButton()->toolTip(), QStringLiteral("Show Preview"));
    click(overlay->exitButton());
    EXPECT_FALSE(state()->isFocusMode());
    EXPECT_TRUE(toolbar()->isVisible());
    // All nine anchors are back, so the items were built anew and registered again.
    EXPECT_EQ(toolbar()->anchors().ids().size(), 9);
    EXPECT_TRUE(status->isVisible());
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(WindowChromeTest, StatusBarFollowsTypingAndSaveAs)
{
    auto *status = view()->findChild<WindowStatusBar *>();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->breadcrumb()->buttons().isEmpty()); // "Unsaved"
    type(QStringLiteral("one two three"));
    // value(0) gives an empty string while there are no figures yet, where indexing an empty list
    // would be out of range.
    EXPECT_TRUE(waitUntil([&] { return status->figureTexts().value(0) == QStringLiteral("3 words"); }));
    // 13 characters: 3 + 1 + 3 + 1 + 5, so the spaces are counted. Even three words show as a
    // whole minute of reading.
    EXPECT_EQ(status->figureTexts(), (QStringList{"3 words", "13 chars", "1 min read"}));

    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("saved.md"));
    // saveAs() does not return until its dialog is closed, so the code that answers the dialog has
    // to be queued first. It then runs inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        waitUntil([] { return qobject_cast<QFileDialog *>(QApplication::activeModalWidget()) != nullptr; });
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            dialog->selectFile(target);
            // Called by name because accept() is protected in QFileDialog, and queued so that this
            // lambda has returned before the dialog starts to close.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        }
    });
    ASSERT_TRUE(view()->saveAs());
    const auto buttons = status->breadcrumb()->buttons();
    ASSERT_FALSE(buttons.isEmpty());
    // The last part of the path is shown without its extension; the full path is in the tooltip.
    EXPECT_EQ(buttons.last()->text(), QStringLiteral("saved"));
    EXPECT_EQ(shownToolTip(buttons.last()->toolTip()), QFileInfo(target).absoluteFilePath());
}

TEST_F(WindowChromeTest, StreamingBarAndUndoPillFollowTheWindowFlags)
{
    auto *bar = view()->findChild<AIStreamingBar *>();
    auto *pill = view()->findChild<WindowAIUndoPill *>();
    ASSERT_TRUE(bar && pill);
    EXPECT_FALSE(bar->isVisible());
    // No wait is needed after the setter: the bar must have followed the flag by the time the call
    // returns.
    state()->setIsAIStreamingIntoEditor(true);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->isAnimating());
    state()->setIsAIStreamingIntoEditor(false);
    EXPECT_FALSE(bar->isVisible());

    type(QStringLiteral("Before"));
    MarkdownEditorCoordinator *coordinator = view()->editorCoordinator();
    EXPECT_FALSE(pill->isVisible());
    // Goes in at the cursor, which typing left at the end of "Before".
    coordinator->insertAIText(QStringLiteral(" and the AI's words"));
    EXPECT_TRUE(state()->showAIUndoPill());
    EXPECT_TRUE(pill->isVisible());
    EXPECT_EQ(view()->text(), QStringLiteral("Before and the AI's words"));

    click(pill->undoButton());
    // Undo takes back the inserted text as one piece and leaves the typed word alone.
    EXPECT_EQ(view()->text(), QStringLiteral("Before"));
    EXPECT_FALSE(state()->showAIUndoPill());
    EXPECT_FALSE(pill->isVisible());

    // A second insertion is needed, since the undo above has already closed the pill. Keeping
    // closes it as well but leaves the text as it is.
    coordinator->insertAIText(QStringLiteral(" kept"));
    EXPECT_TRUE(pill->isVisible());
    click(pill->keepButton());
    EXPECT_EQ(view()->text(), QStringLiteral("Before kept"));
    EXPECT_FALSE(pill->isVisible());
}

// The pill names what went into the note: a transcript from the recorder is
// no AI text.
TEST_F(WindowChromeTest, TheUndoPillNamesWhatWentIn)
{
    auto *pill = view()->findChild<WindowAIUndoPill *>();
    ASSERT_TRUE(pill);
    type(QStringLiteral("Before"));
    // Posted as the recorder would do it, with a leading space. The result shows that the space is
    // dropped and a blank line is put before the transcript.
    NotificationCenter::defaultCenter().post(Notifications::voiceTranscriptionComplete,
                                             QStringLiteral(" spoken words"));
    ASSERT_TRUE(waitUntil([&] { return pill->isVisible(); }));
    EXPECT_EQ(view()->text(), QStringLiteral("Before\n\nspoken words"));
    EXPECT_EQ(pill->message(), QStringLiteral("Transcript inserted"));

    // The pill is still up from the transcript, so this checks that a visible pill changes its
    // message and does not keep the first one.
    view()->editorCoordinator()->insertAIText(QStringLiteral(" and the AI's words"));
    EXPECT_TRUE(pill->isVisible());
    EXPECT_EQ(pill->message(), QStringLiteral("AI text inserted"));
    click(pill->keepButton());
}

TEST_F(WindowChromeTest, InsertMenuBoldChangesTheEditorText)
{
    // The menu is not part of the window. Its item can reach the editor only by way of the
    // notification it posts.
    MarkdownInsertMenu menu;
    menu.fillMenu();
    type(QStringLiteral("x"));
    const QString before = view()->text();
    menu.menu()->actions().first()->trigger(); // Bold
    // Waits for any change at all; the next line then looks for the bold markers without fixing
    // where they stand relative to the "x".
    EXPECT_TRUE(waitUntil([&] { return view()->text() != before; }));
    EXPECT_TRUE(view()->text().contains(QStringLiteral("**")));
}

TEST_F(WindowChromeTest, Screenshots)
{
    // A look at the chrome in the window: normal, with the AI pill and
    // streaming bar, and in focus mode with the controls shown.
    const QString folder = qEnvironmentVariable("TP_CHROME_SCREENSHOTS");
    // Skipped unless the variable is set, because nothing here is checked: the pictures are for a
    // person to look at. The folder must already exist, as saving an image does not create it.
    if (folder.isEmpty())
        GTEST_SKIP() << "set TP_CHROME_SCREENSHOTS to a folder to look at the window";
    type(QStringLiteral("# Notes\n\nSome words for the status bar."));
    waitUntil([&] { return !view()->findChild<WindowStatusBar *>()->figureTexts().isEmpty(); });
    // Fixed pauses give the preview and the animations time to settle, since there is no single
    // condition to wait for.
    QTest::qWait(1500);
    window->grab().save(folder + QStringLiteral("/window.png"));

    state()->setIsAIStreamingIntoEditor(true);
    view()->editorCoordinator()->insertAIText(QStringLiteral(" More words."));
    QTest::qWait(700);
    window->grab().save(folder + QStringLiteral("/ai.png"));
    // Switched off again so that the streaming bar is not running in the focus mode picture.
    state()->setIsAIStreamingIntoEditor(false);

    click(anchor("toolbar.focus"));
    // Shorter than the two seconds after which the focus controls fade out, so they are still in
    // the picture.
    QTest::qWait(500);
    window->grab().save(folder + QStringLiteral("/focus.png"));
}
