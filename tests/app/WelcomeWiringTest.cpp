// The welcome sheet and the shortcuts card in a real window of a new user.
#include "FirstLaunch.h"
#include "ShownDocumentWindow.h"

#include "onboarding/KeyboardShortcutsView.h"
#include "onboarding/WelcomeView.h"
#include "window/WelcomeDecision.h"

#include <QLabel>
#include <QTest>

namespace {

// Compares the whole text, any "&" included, and looks only at the menu's own items, not into
// submenus. Null when none matches.
QAction *helpItem(ShownDocumentWindow &shown, const QString &text)
{
    for (QAction *action : shown.menu(QStringLiteral("&Help"))->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Every action of the window's menus with its text, depth first.
void collect(QMenu *menu, QList<QAction *> &into)
{
    // An action that opens a submenu is replaced by what the submenu holds and is not listed
    // itself.
    for (QAction *action : menu->actions()) {
        if (action->menu())
            collect(action->menu(), into);
        else
            into.append(action);
    }
}

} // namespace

TEST(WelcomeWiringTest, ANewUserGetsTheFirstLaunchSheetWithWhatsNew)
{
    // Comes before the window is built, because the sheet must appear by itself, with no menu item
    // chosen.
    startAsFirstLaunch();
    ShownDocumentWindow shown;
    WelcomeView *sheet = nullptr;
    // The sheet may not exist yet, so each poll searches again, and the pointer found last stays
    // in `sheet` for the steps below.
    ASSERT_TRUE(waitUntil([&] { return (sheet = shown.view->findChild<WelcomeView *>()) && sheet->isVisible(); }));
    EXPECT_TRUE(sheet->model().isFirstLaunch());
    EXPECT_EQ(sheet->model().sheetHeight(), 720);
    ASSERT_TRUE(sheet->whatsNewSection()->isVisible());

    QTest::mouseClick(sheet->whatsNewCloseButton(), Qt::LeftButton);
    // Closing the section takes 80 off the height, 720 to 640, and the sheet itself stays open.
    EXPECT_EQ(sheet->model().sheetHeight(), 640);
    EXPECT_FALSE(sheet->whatsNewSection()->isVisible());
    EXPECT_EQ(UserDefaults::standard().stringValue(WelcomeModel::whatsNewSeenKey), QStringLiteral("0.1"));

    // "Get Started" finishes onboarding; the guide follows a moment later, once.
    const int tabsBefore = shown.window->views().size();
    QTest::mouseClick(sheet->footerButton(WelcomeModel::Button::getStarted), Qt::LeftButton);
    EXPECT_TRUE(UserDefaults::standard().boolValue(QStringLiteral("hasCompletedOnboarding"), false));
    // No events are processed between the click and this count, so a guide opened directly by the
    // click would fail here.
    EXPECT_EQ(shown.window->views().size(), tabsBefore) << "not at once";
    EXPECT_TRUE(waitUntil([&] {
        int count = 0;
        // Tabs are summed over all windows, so the guide counts wherever it opens.
        for (DocumentWindow *window : shown.delegate.windows())
            count += window->views().size();
        return count > tabsBefore;
    }));
    EXPECT_TRUE(UserDefaults::standard().boolValue(WelcomeModel::autoOpenedGuideKey, false));

    // Help ▸ What's New shows the section, and again the second time.
    QAction *whatsNew = helpItem(shown, QStringLiteral("What's New"));
    ASSERT_NE(whatsNew, nullptr);
    // The section is already stored as seen, so both rounds show that the menu item ignores that,
    // and the second that closing the sheet does not use it up.
    for (int round = 0; round < 2; ++round) {
        shown.window->activateWindow();
        whatsNew->trigger();
        WelcomeView *again = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            // Searches all the sheets for a visible one, since findChild could return an earlier
            // one that is hidden but not yet deleted.
            for (WelcomeView *candidate : shown.window->findChildren<WelcomeView *>())
                if (candidate->isVisible())
                    again = candidate;
            return again != nullptr;
        })) << round;
        EXPECT_TRUE(again->whatsNewSection()->isVisible()) << round;
        QTest::mouseClick(again->footerButton(WelcomeModel::Button::continueButton), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !again->isVisible(); }));
        // Objects given to deleteLater() wait for control to return to an event loop, which does
        // not happen inside the test body; this deletes them now, before the next round searches.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(WelcomeWiringTest, EveryShortcutChipMatchesItsMenuItem)
{
    ShownDocumentWindow shown;
    QList<QAction *> actions;
    for (QAction *top : shown.window->menuBar()->actions())
        if (top->menu())
            collect(top->menu(), actions);
    for (const auto &row : KeyboardShortcutsView::rows()) {
        // The AI panel's key belongs to the window, not to a menu item.
        if (!row.command || *row.command == ShortcutCommand::toggleAIPanel)
            continue;
        // The key comes from the command table and is looked for among the live menu actions. Any
        // of an action's shortcuts will do, not just its first.
        const QKeySequence key = CommandShortcuts::key(*row.command);
        bool found = false;
        for (QAction *action : actions)
            found = found || action->shortcuts().contains(key);
        EXPECT_TRUE(found) << row.description.toStdString() << " " << KeyboardShortcutsView::chip(row).toStdString();
    }

    QAction *shortcuts = helpItem(shown, QStringLiteral("Keyboard Shortcuts"));
    ASSERT_NE(shortcuts, nullptr);
    shortcuts->trigger();
    KeyboardShortcutsView *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = shown.view->findChild<KeyboardShortcutsView *>()) && sheet->isVisible(); }));
    // Escape may delete the sheet as well as hide it; the QPointer turns null then, where the
    // plain pointer would dangle.
    QPointer<KeyboardShortcutsView> guard = sheet;
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return guard.isNull() || !guard->isVisible(); }));
}

TEST(WelcomeWiringTest, Screenshots)
{
    const QString folder = qEnvironmentVariable("TP_WINDOW_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "set TP_WINDOW_SCREENSHOTS to a folder to look at the window";
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    // Without this key the window opens as for a user who has not finished onboarding.
    UserDefaults::standard().remove(QStringLiteral("hasCompletedOnboarding"));
    ShownDocumentWindow shown;
    shown.window->resize(1200, 820);
    // Fixed waits let the window settle for the picture; nothing is checked here, the images are
    // for looking at.
    QTest::qWait(1200);
    shown.window->grab().save(folder + QStringLiteral("/welcome-first.png"));
    for (WelcomeView *sheet : shown.window->findChildren<WelcomeView *>())
        QTest::mouseClick(sheet->footerButton(WelcomeModel::Button::getStarted), Qt::LeftButton);
    // Long enough for the guide that follows "Get Started" to open before the window is activated
    // again for the next picture.
    QTest::qWait(1500);
    // Stored as seen before the sheet is asked for again, so that the second picture is of a
    // returning user's sheet.
    UserDefaults::standard().setValue(WelcomeModel::whatsNewSeenKey, QStringLiteral("0.1"));
    shown.window->activateWindow();
    helpItem(shown, QStringLiteral("Show Welcome"))->trigger();
    QTest::qWait(600);
    shown.window->grab().save(folder + QStringLiteral("/welcome-returning.png"));
    // The first sheet may still exist hidden, so only a visible one is clicked away before the
    // shortcuts card is shown.
    for (WelcomeView *sheet : shown.window->findChildren<WelcomeView *>())
        if (sheet->isVisible())
            QTest::mouseClick(sheet->footerButton(WelcomeModel::Button::continueButton), Qt::LeftButton);
    QTest::qWait(300);
    helpItem(shown, QStringLiteral("Keyboard Shortcuts"))->trigger();
    QTest::qWait(600);
    shown.window->grab().save(folder + QStringLiteral("/shortcuts.png"));
}
