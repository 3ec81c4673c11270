// The window's floating surfaces, its first-run decision and the drop filter.
#include "ai/engine/AIChatViewModel.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/SlashCommandMenuView.h"
#include "editor/SlashCommandPaletteModel.h"
#include "editor/SlashCommandPaletteOverlay.h"
#include "platform/UserDefaults.h"
#include "window/DroppedFiles.h"
#include "window/MainWindowView.h"
#include "window/SharedWindowSettings.h"
#include "window/SideColumnController.h"
#include "window/WelcomeDecision.h"
#include "window/WindowState.h"
#include "window/WindowSurfaces.h"

#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The window is returned unshown, so a test can install its surface views before showReady() lets
// the window act on them.
std::unique_ptr<MainWindowView> makeWindow(const QString &text)
{
    return std::make_unique<MainWindowView>(MainWindowView::Document{{}, text}, WindowSettings{});
}

// Shows the window and waits until it has an editor and is active. select() dereferences the
// editor coordinator, and pressInWindow() sends keys to the focused widget, so both are meant to
// be used after this.
void showReady(MainWindowView &window)
{
    window.resize(1000, 700);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(waitUntil([&] { return window.editorCoordinator() != nullptr && window.isActiveWindow(); }));
}

// Positions are character offsets, with the anchor at from and the cursor at to. In "alpha
// beta\ngamma", 6 to 16 covers "beta\ngamma"; equal positions clear the selection.
void select(MainWindowView &window, int from, int to)
{
    QTextCursor cursor = window.editorCoordinator()->textView()->textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    window.editorCoordinator()->textView()->setTextCursor(cursor);
}

// Sends the key where a real one would go, to the focused widget, so shortcuts are tested with
// whatever holds the focus at that moment. The window itself takes the key when nothing is
// focused.
void pressInWindow(MainWindowView &window, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    QTest::keyClick(target, key, modifiers);
}

// Stands in for the quick-actions panel: shows what it was given.
struct QuickActionsStub
{
    // Counts the panels built, which lets a test tell a new panel from one still open.
    int made = 0;
    WindowSurfaces::QuickActionsInput input;
    WindowSurfaces::RunQuickAction execute;
    // Guarded pointer: it turns null when the window deletes the panel, so it does not dangle
    // between openings.
    QPointer<QLineEdit> view;

    // The closure writes into this stub, so input, execute and view describe the panel opened
    // last. The closing callback, its third argument, is ignored: the tests close the panel
    // through the window.
    WindowSurfaces::QuickActionsViewFactory factory()
    {
        return [this](const WindowSurfaces::QuickActionsInput &given, WindowSurfaces::RunQuickAction onExecute,
                      std::function<void()>) {
            ++made;
            input = given;
            execute = std::move(onExecute);
            view = new QLineEdit;
            // A fixed size, smaller than the window, leaves dimmed area around the panel to click
            // on and makes its centre predictable.
            view->setFixedSize(300, 120);
            return view.data();
        };
    }
};

// Puts the process-wide onboarding settings and launch flags into a fresh-launch state for one
// test. They outlive a single window, so a test that depends on the first-run decision has to set
// them first.
struct OnboardingReset
{
    OnboardingReset(bool completed)
    {
        UserDefaults::standard().setValue(SharedWindowSettings::hasCompletedOnboardingKey, completed);
        UserDefaults::standard().remove(WelcomeDecision::showWelcomeOnLaunchKey);
        UserDefaults::standard().remove(WelcomeDecision::whatsNewSeenVersionKey);
        WelcomeDecision::thisLaunch() = {};
    }
    ~OnboardingReset()
    {
        // Leaves onboarding done and both launch offers taken, whatever the values were before, so
        // windows of later tests do not open the welcome or the AI panel by themselves.
        UserDefaults::standard().setValue(SharedWindowSettings::hasCompletedOnboardingKey, true);
        WelcomeDecision::thisLaunch() = {true, true};
    }
};

} // namespace

TEST(WelcomeDecision, OfferedOncePerLaunchAndThePanelOnlyForANewUser)
{
    // The flags are in the order welcome shown, panel opened; the outcome in the order show
    // welcome, open panel. The third row starts from {true, false}: the welcome is used up for
    // this launch and the panel is not, which gives {false, true}.
    const struct
    {
        const char *what;
        bool completed;
        // Overrides a version already seen, but not the flag for this launch: the last row asks
        // for the welcome and still gets none in a second window.
        bool showOnLaunch;
        const char *seen;
        // Empty means the program's version is unknown, which counts as new even when a seen
        // version is stored.
        const char *current;
        WelcomeDecision::LaunchFlags before;
        WelcomeDecision::Outcome expected;
    } rows[] = {
        {"new user, first window", false, false, "", "0.1", {}, {true, true}},
        {"new user, second window of the launch", false, false, "", "0.1", {true, true}, {false, false}},
        {"new user, welcome taken but panel not yet", false, false, "", "0.1", {true, false}, {false, true}},
        {"done, version seen", true, false, "0.1", "0.1", {}, {false, false}},
        {"done, version new", true, false, "0.0", "0.1", {}, {true, false}},
        {"done, version never seen", true, false, "", "0.1", {}, {true, false}},
        {"done, version unknown counts as new", true, false, "0.1", "", {}, {true, false}},
        {"done, seen, asks for it at every launch", true, true, "0.1", "0.1", {}, {true, false}},
        {"done, asks for it, second window", true, true, "0.1", "0.1", {true, false}, {false, false}},
    };
    for (const auto &row : rows) {
        // decide() updates the flags it is given, so it works on a copy and row.before stays
        // available for the checks below.
        WelcomeDecision::LaunchFlags flags = row.before;
        const WelcomeDecision::Inputs inputs{row.completed, row.showOnLaunch, QLatin1String(row.seen),
                                             QLatin1String(row.current)};
        EXPECT_EQ(WelcomeDecision::decide(inputs, flags), row.expected) << row.what;
        // The flags record what was taken.
        EXPECT_EQ(flags.welcomeShownThisLaunch, row.before.welcomeShownThisLaunch || row.expected.showWelcome)
            << row.what;
        // A flag that was set stays set and one that was clear follows the outcome. Without this
        // record the next window would offer the same thing again.
        EXPECT_EQ(flags.aiPanelAutoOpenedThisLaunch, row.before.aiPanelAutoOpenedThisLaunch || row.expected.openAIPanel)
            << row.what;
    }

    // The stored version compares with the program's cut to two parts.
    for (const auto &[version, cut] : {std::pair{"1.4.2", "1.4"}, {"2", "2"}, {"", ""}, {"3.0.0.7", "3.0"}})
        EXPECT_EQ(WelcomeDecision::majorMinor(QLatin1String(version)), QLatin1String(cut)) << version;
}

TEST(DroppedFiles, OnlyExistingLocalFilesOfTheEditedKindsOpen)
{
    QTemporaryDir folder;
    // The temporary folder may be reached through a symbolic link. With the path resolved up
    // front, the expected strings hold whether or not the filter resolves links itself.
    const QString root = QFileInfo(folder.path()).canonicalFilePath();
    // Creates an empty file and returns its full path. As the files have no content, name and kind
    // are all the filter can go by.
    const auto make = [&](const char *name) {
        QFile file(root + QLatin1Char('/') + QLatin1String(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return file.fileName();
    };
    // A folder with an accepted extension, to show that the name alone is not enough.
    QDir(root).mkdir(QStringLiteral("Folder.md"));
    QDir(root).mkdir(QStringLiteral("plainfolder"));
    // The extension is matched without regard to case, and the last one counts: archive.md.zip is
    // refused. README passes without an extension, but the same name behind a web address does
    // not, as it is no local file.
    const struct
    {
        QUrl url;
        bool accepted;
    } rows[] = {
        {QUrl::fromLocalFile(make("Notes.MD")), true},
        {QUrl::fromLocalFile(make("README")), true},
        {QUrl::fromLocalFile(make("script.Py")), true},
        {QUrl::fromLocalFile(make("server.log")), true},
        {QUrl::fromLocalFile(make("photo.png")), false},
        {QUrl::fromLocalFile(make("paper.pdf")), false},
        {QUrl::fromLocalFile(make("archive.md.zip")), false},
        {QUrl::fromLocalFile(root + QStringLiteral("/Folder.md")), false},
        {QUrl::fromLocalFile(root + QStringLiteral("/plainfolder")), false},
        {QUrl::fromLocalFile(root + QStringLiteral("/missing.md")), false},
        {QUrl(QStringLiteral("https://example.com/notes.md")), false},
        {QUrl(QStringLiteral("https://example.com/README")), false},
        {QUrl(), false},
    };
    // Both lists grow in table order, so the final comparison checks the order as well as the
    // choice.
    QList<QUrl> all;
    QStringList expected;
    for (const auto &row : rows) {
        EXPECT_EQ(DroppedFiles::isAccepted(row.url), row.accepted) << row.url.toString().toStdString();
        all << row.url;
        if (row.accepted)
            expected << row.url.toLocalFile();
    }
    // Pins the size of the list: adding or removing an extension means changing this number too.
    EXPECT_EQ(DroppedFiles::acceptedExtensions().size(), 29);
    // In the order dropped, each file once.
    all << rows[0].url;
    // Fourteen URLs go in, with Notes.MD first and again last, and four paths come out. The repeat
    // neither adds an entry nor moves the first one.
    EXPECT_EQ(DroppedFiles::accepted(all), expected);
}

TEST(WindowSurfacesTest, APaletteCommandClosesThePaletteBeforeItRuns)
{
    auto window = makeWindow(QStringLiteral("# Title\n\ntext"));
    showReady(*window);
    bool ran = false;
    // Starts as true, so the check below cannot pass if the handler is not called.
    bool paletteOpenWhileRunning = true;
    // The signal fires while the command is running, so the handler sees the palette as the
    // command sees it. A check after the key press could not tell which came first.
    QObject::connect(window->state(), &WindowState::showOutlineSidebarChanged, window.get(), [&] {
        ran = true;
        // Both the widget and the state flag must be down; either one left up counts as open.
        paletteOpenWhileRunning = window->slashPalette()->isPaletteShown() || window->state()->showSlashCommandPalette();
    });

    pressInWindow(*window, Qt::Key_Slash, Qt::ControlModifier);
    ASSERT_TRUE(window->slashPalette()->isPaletteShown());
    SlashCommandMenuView *palette = window->slashPalette()->palette();
    QTest::keyClicks(palette->searchField(), QStringLiteral("toggle outline"));
    // Checked before Return is pressed, so a change in how the search ranks commands fails here
    // and does not run some other command.
    ASSERT_TRUE(palette->model()->selectedCommand().has_value());
    ASSERT_EQ(palette->model()->selectedCommand()->id, QStringLiteral("view.outline"));
    QTest::keyClick(palette->searchField(), Qt::Key_Return);

    EXPECT_TRUE(ran);
    EXPECT_FALSE(paletteOpenWhileRunning);
    EXPECT_TRUE(window->state()->showOutlineSidebar());
    // Ctrl+/ again after Ctrl+/ closes: it toggles.
    pressInWindow(*window, Qt::Key_Slash, Qt::ControlModifier);
    ASSERT_TRUE(window->slashPalette()->isPaletteShown());
    pressInWindow(*window, Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_FALSE(window->slashPalette()->isPaletteShown());
}

TEST(WindowSurfacesTest, QuickActionsTakeTheSelectionOrTheWholeText)
{
    const QString text = QStringLiteral("alpha beta\ngamma");
    auto window = makeWindow(text);
    QuickActionsStub stub;
    // Installed before the window is shown; without a view factory Ctrl+J opens nothing.
    window->surfaces()->setQuickActionsView(stub.factory());
    showReady(*window);
    WindowSurfaces *surfaces = window->surfaces();

    // Ctrl+J without a selection opens nothing.
    select(*window, 3, 3);
    pressInWindow(*window, Qt::Key_J, Qt::ControlModifier);
    EXPECT_FALSE(window->state()->showAIQuickActions());
    EXPECT_EQ(stub.made, 0);
    // The input text falls back to the whole document even though the shortcut refuses to open
    // without a selection. The last opening in this test relies on that fallback.
    EXPECT_EQ(surfaces->quickActionsInputText(), text);

    // With one, the panel opens over the dimmed window with the selection.
    select(*window, 6, 16);
    pressInWindow(*window, Qt::Key_J, Qt::ControlModifier);
    EXPECT_TRUE(window->state()->showAIQuickActions());
    ASSERT_EQ(stub.made, 1);
    // QTextCursor::selectedText() marks paragraph breaks with U+2029, so this also checks that the
    // panel gets a plain newline.
    EXPECT_EQ(stub.input.selectedText, QStringLiteral("beta\ngamma"));
    EXPECT_FALSE(stub.input.isFullDocument);
    ASSERT_NE(surfaces->quickActionsLayer(), nullptr);
    // The layer must cover the whole window, as clicks outside the panel are meant to land on it.
    EXPECT_EQ(surfaces->quickActionsLayer()->geometry(), window->rect());
    EXPECT_EQ(stub.view->geometry().center(), window->rect().center());

    // Escape closes it; so does a click on the dimming.
    pressInWindow(*window, Qt::Key_Escape);
    EXPECT_FALSE(window->state()->showAIQuickActions());
    EXPECT_EQ(surfaces->quickActionsLayer(), nullptr);
    // The state flag and the layer are gone at once, but the overlay may take longer, so wait for
    // it before opening the next panel.
    EXPECT_TRUE(waitUntil([&] { return window->centreOverlay() == nullptr; }));
    pressInWindow(*window, Qt::Key_J, Qt::ControlModifier);
    ASSERT_NE(surfaces->quickActionsLayer(), nullptr);
    // At 1000 by 700 the 300 by 120 panel spans x 350 to 650 and y 290 to 410, so a point near the
    // corner hits the dimming and not the panel.
    QTest::mouseClick(surfaces->quickActionsLayer(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(window->state()->showAIQuickActions());

    // Opened without a selection (the editor pane's AI button), it gets the whole text.
    EXPECT_TRUE(waitUntil([&] { return window->centreOverlay() == nullptr; }));
    select(*window, 0, 0);
    // Sets the flag directly, because Ctrl+J would refuse the empty selection.
    window->state()->setShowAIQuickActions(true);
    // The third panel: two came from Ctrl+J and one from the flag. A new one is built for each
    // opening.
    ASSERT_EQ(stub.made, 3);
    EXPECT_EQ(stub.input.selectedText, text);
    EXPECT_TRUE(stub.input.isFullDocument);

    // A choice closes the panel; with answers going into the editor the side
    // column stays as it was, otherwise the AI tab opens with the vault hidden.
    QStringList sent;
    // Records each prompt and marks those with appendAfter set, so one list shows the order, the
    // text and the flag.
    surfaces->setRunQuickAction([&](const QString &prompt, bool appendAfter) {
        sent << prompt + (appendAfter ? QStringLiteral(" +after") : QString());
    });
    window->chat()->setStreamIntoEditor(true);
    // The chat panel starts closed and the vault sidebar open on its files tab, so a change to
    // either would show after the choice.
    window->chat()->setIsPanelVisible(false);
    window->state()->setShowSidebar(true);
    window->state()->setActiveSidebarTabRaw(SideColumnController::filesTab);
    stub.execute(QStringLiteral("Summarize"), false);
    EXPECT_FALSE(window->state()->showAIQuickActions());
    EXPECT_FALSE(window->chat()->isPanelVisible());
    EXPECT_TRUE(window->state()->showSidebar());

    EXPECT_TRUE(waitUntil([&] { return window->centreOverlay() == nullptr; }));
    window->state()->setShowAIQuickActions(true);
    // Changed while the panel is already open: the setting that counts is the one in force when
    // the choice is made.
    window->chat()->setStreamIntoEditor(false);
    stub.execute(QStringLiteral("Translate"), true);
    EXPECT_TRUE(window->chat()->isPanelVisible());
    // The AI tab takes the side column over from the vault sidebar, which the first choice had
    // left open.
    EXPECT_FALSE(window->state()->showSidebar());
    EXPECT_EQ(window->state()->activeSidebarTabRaw(), SideColumnController::aiTab);
    EXPECT_EQ(sent, (QStringList{QStringLiteral("Summarize"), QStringLiteral("Translate +after")}));
    window->chat()->setStreamIntoEditor(true);
    window->chat()->setIsPanelVisible(false);
}

TEST(WindowSurfacesTest, SurfacesWithoutTheirViewShowNothingAndTakeNoKey)
{
    auto window = makeWindow(QStringLiteral("alpha beta"));
    showReady(*window);
    // Opened first, so that Escape at the end has something to close.
    window->state()->setShowSearchBar(true);
    select(*window, 0, 5);
    // There is a selection this time, so the lack of a view is what keeps the panel from opening.
    pressInWindow(*window, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(window->centreOverlay(), nullptr);
    EXPECT_EQ(window->surfaces()->quickActionsLayer(), nullptr);
    window->state()->setShowKeyboardShortcuts(true);
    window->state()->setShowWhatsNewSheet(true);
    // Both sheet flags were raised, yet without a factory no sheet is made.
    EXPECT_EQ(window->currentSheet(), nullptr);
    // Escape still reaches the find bar: no invisible panel holds it.
    pressInWindow(*window, Qt::Key_Escape);
    EXPECT_FALSE(window->state()->showSearchBar());
}

TEST(WindowSurfacesTest, WhatsNewOpensTheWelcomeSheetAndGetStartedEndsTheOnboarding)
{
    OnboardingReset reset(true);
    // Must follow the reset, whose constructor removes this key.
    UserDefaults::standard().setValue(WelcomeDecision::whatsNewSeenVersionKey,
                                      WelcomeDecision::majorMinor(QCoreApplication::applicationVersion()));
    auto window = makeWindow(QStringLiteral("text"));
    // One entry per opening of the sheet, holding whether What's New was forced. getStarted keeps
    // the callback of the latest opening.
    QList<bool> forced;
    std::function<void()> getStarted;
    window->surfaces()->setWelcomeSheet([&](bool forceWhatsNew, std::function<void()> onGetStarted) {
        forced << forceWhatsNew;
        getStarted = std::move(onGetStarted);
        return new QLabel(QStringLiteral("Welcome"));
    });
    int shortcutsSheets = 0;
    window->surfaces()->setKeyboardShortcutsSheet([&] {
        ++shortcutsSheets;
        return new QLabel(QStringLiteral("Shortcuts"));
    });
    // The version was seen and a known version is not new (an unknown one is):
    // nothing opens by itself unless the program has no version.
    WelcomeDecision::thisLaunch() = {};
    showReady(*window);
    const bool versionKnown = !QCoreApplication::applicationVersion().isEmpty();
    // An empty application version counts as new, so the expectation depends on how the test
    // program was set up.
    EXPECT_EQ(window->state()->showWelcome(), !versionKnown);
    window->state()->setShowWelcome(false);
    // The welcome may or may not have opened above. Closing it and clearing the log gives the
    // steps below the same start in both cases.
    forced.clear();

    // The keyboard-shortcuts sheet (Ctrl+Shift+/ of the menu) and its own closing.
    window->state()->setShowKeyboardShortcuts(true);
    ASSERT_NE(window->currentSheet(), nullptr);
    EXPECT_EQ(shortcutsSheets, 1);
    // Deleting the sheet plays the part of its own dismissal: the window has to notice that the
    // sheet is gone and lower the flag, or the flag would claim an open sheet.
    delete window->currentSheet();
    EXPECT_FALSE(window->state()->showKeyboardShortcuts());

    // What's New opens the welcome sheet on its What's New page.
    window->state()->setShowWhatsNewSheet(true);
    EXPECT_TRUE(window->state()->showWelcome());
    ASSERT_NE(window->currentSheet(), nullptr);
    EXPECT_EQ(forced, QList<bool>{true});

    // Closed by its own dismissal, a second request opens it again.
    delete window->currentSheet();
    EXPECT_FALSE(window->state()->showWelcome());
    // If the flag had stayed up after the dismissal, raising it again would be no change and might
    // open nothing.
    window->state()->setShowWhatsNewSheet(true);
    EXPECT_TRUE(window->state()->showWelcome());
    EXPECT_EQ(forced, (QList<bool>{true, true}));

    // "Get Started": onboarding done in every window, both flags down.
    auto other = makeWindow(QStringLiteral("other"));
    // Clears the stored value so that Get Started has something to set, and the other window can
    // be seen to follow it.
    UserDefaults::standard().setValue(SharedWindowSettings::hasCompletedOnboardingKey, false);
    EXPECT_FALSE(other->sharedSettings()->hasCompletedOnboarding());
    // The callback comes from the second What's New opening, whose sheet is still up.
    getStarted();
    EXPECT_FALSE(window->state()->showWelcome());
    EXPECT_FALSE(window->state()->showWhatsNewSheet());
    // The flags drop at once, while the sheet itself may go a little later.
    EXPECT_TRUE(waitUntil([&] { return window->currentSheet() == nullptr; }));
    EXPECT_TRUE(UserDefaults::standard().boolValue(SharedWindowSettings::hasCompletedOnboardingKey, false));
    EXPECT_TRUE(waitUntil([&] { return other->sharedSettings()->hasCompletedOnboarding(); }));

    // The Show Welcome command opens it without What's New.
    window->state()->setShowWelcome(true);
    // The earlier What's New requests must not carry over into a plain welcome.
    EXPECT_EQ(forced.last(), false);
}

TEST(WindowSurfacesTest, FirstRunShowsTheWelcomeOnceAndOpensTheAIPanelLater)
{
    OnboardingReset reset(false);
    int welcomes = 0;
    // Both windows share this factory and its counter, so a welcome in either one would show in
    // the count.
    const auto welcomeSheet = [&welcomes](bool, std::function<void()>) {
        ++welcomes;
        return new QLabel(QStringLiteral("Welcome"));
    };
    auto first = makeWindow(QStringLiteral("first"));
    // Has to be set before the window is shown, because the first-run decision is acted on as the
    // window appears.
    first->surfaces()->setWelcomeSheet(welcomeSheet);
    // Closed beforehand, so the panel being visible later can be put down to the first run.
    first->chat()->setIsPanelVisible(false);
    showReady(*first);
    EXPECT_TRUE(first->state()->showWelcome());
    EXPECT_NE(first->currentSheet(), nullptr);
    EXPECT_EQ(welcomes, 1);
    // The AI panel follows half a second after the window appeared.
    EXPECT_TRUE(waitUntil([&] { return first->chat()->isPanelVisible(); }));

    // A second window of the same launch shows neither.
    auto second = makeWindow(QStringLiteral("second"));
    second->surfaces()->setWelcomeSheet(welcomeSheet);
    second->chat()->setIsPanelVisible(false);
    showReady(*second);
    // That something does not happen cannot be polled for, so this waits out the full delay, twice
    // over to leave room for a late timer.
    QTest::qWait(WelcomeDecision::aiPanelDelayMs * 2);
    EXPECT_FALSE(second->state()->showWelcome());
    EXPECT_EQ(welcomes, 1);
    // The panel offer was used up by the first window, although onboarding is still not completed.
    EXPECT_FALSE(second->chat()->isPanelVisible());
    first->chat()->setIsPanelVisible(false);
}
