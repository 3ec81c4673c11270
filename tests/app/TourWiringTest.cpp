// The onboarding tour in a real document window, driven with real keys.
#include "ShownDocumentWindow.h"

#include "app/TourInstaller.h"
#include "chrome/SpotlightAnchors.h"
#include "chrome/ToolbarView.h"
#include "onboarding/OnboardingManager.h"
#include "onboarding/TourHost.h"
#include "onboarding/TourPanel.h"
#include "onboarding/WelcomeModel.h"
#include "onboarding/WelcomeView.h"
#include "settings/SettingsView.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

namespace {

// Finds the Help menu's own action, so triggering it takes the path a user's pick takes. The match
// is on the exact text, and the result is null when no entry has it.
QAction *takeTheTour(ShownDocumentWindow &shown)
{
    for (QAction *action : shown.menu(QStringLiteral("&Help"))->actions())
        if (action->text() == QStringLiteral("Take the Tour"))
            return action;
    return nullptr;
}

// The same search for an entry of the caller's choice. A mnemonic ampersand or trailing dots in
// the entry's text would have to be in `text` too, or nothing is found.
QAction *helpItem(ShownDocumentWindow &shown, const QString &text)
{
    for (QAction *action : shown.menu(QStringLiteral("&Help"))->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Gathers the text of every label at any depth in the tour card. A null panel or a missing card
// gives an empty list, so a check on its contents fails instead of crashing.
QStringList cardTexts(TourPanel *panel)
{
    QStringList texts;
    if (panel && panel->card())
        for (QLabel *label : panel->card()->findChildren<QLabel *>())
            texts.append(label->text());
    return texts;
}

} // namespace

// Runs the tour twice in one window. The first run is cut short with Escape, which has to put the
// sidebar back and leave the completion key unset; the second goes through to the end with Return,
// which has to set it.
TEST(TourWiringTest, TheTourSpotlightsTheToolbarAndEndsByItsKeys)
{
    ShownDocumentWindow shown;
    shown.window->resize(1200, 800);
    OnboardingManager &manager = OnboardingManager::shared();
    // The setting outlives a single test, so a value left from before would break the check that
    // Escape writes none.
    UserDefaults::standard().remove(OnboardingManager::completionKey);
    WindowState *state = shown.view->state();
    // Read before the tour starts, because its second step shows the sidebar.
    const bool sidebarBefore = state->showSidebar();

    QAction *tour = takeTheTour(shown);
    ASSERT_NE(tour, nullptr);
    ASSERT_TRUE(tour->isEnabled());
    tour->trigger();
    TourPanel *panel = shown.delegate.tour().host().panel(shown.window);
    ASSERT_NE(panel, nullptr);
    // The card counts from 1 and currentStepIndex() from 0, so "1 of 17" is index 0 and one Return
    // leads to index 1.
    EXPECT_TRUE(cardTexts(panel).contains(QStringLiteral("1 of 17")));

    QTest::keyClick(shown.window, Qt::Key_Return);
    EXPECT_EQ(manager.currentStepIndex(), 1);
    EXPECT_TRUE(state->showSidebar());
    ToolbarView *toolbar = shown.window->findChild<ToolbarView *>();
    ASSERT_NE(toolbar, nullptr);
    QWidget *vaultButton = toolbar->anchors().widget(QStringLiteral("toolbar.vault"));
    ASSERT_NE(vaultButton, nullptr);
    // The cutout has to be the button's rectangle in window coordinates, grown by 8 on each side:
    // a 30 by 30 button at (100, 10) needs a hole of 46 by 46 at (92, 2). With no cutout the
    // result is false, so a wait just goes on.
    const auto holeOnButton = [&] {
        const QRect button(vaultButton->mapTo(shown.window, QPoint(0, 0)), vaultButton->size());
        const auto hole = panel->cutout();
        return hole && *hole == QRectF(button).adjusted(-8, -8, 8, 8);
    };
    EXPECT_TRUE(waitUntil(holeOnButton));
    // A new window size has to reach both the panel and its cutout, so the wait asks for the two
    // at once.
    shown.window->resize(900, 700);
    EXPECT_TRUE(waitUntil([&] { return panel->size() == shown.window->size() && holeOnButton(); }));

    // Other windows type as usual during a tour.
    auto *field = new QLineEdit;
    field->show();
    // Sent while the tour is still active: if it took keys from the whole program, some of these
    // would not arrive.
    QTest::keyClicks(field, QStringLiteral("a b"));
    EXPECT_EQ(field->text(), QStringLiteral("a b"));
    delete field;

    QTest::keyClick(shown.window, Qt::Key_Escape);
    EXPECT_FALSE(manager.isActive());
    // The host has given up its panel by now, so the pointer taken above must not be used past
    // this point.
    EXPECT_EQ(shown.delegate.tour().host().panel(shown.window), nullptr);
    EXPECT_EQ(state->showSidebar(), sidebarBefore);
    EXPECT_FALSE(UserDefaults::standard().contains(OnboardingManager::completionKey));

    tour->trigger();
    // From index 0, sixteen presses lead to index 16, the last step, and the seventeenth ends the
    // tour.
    for (int i = 0; i < 17; ++i)
        QTest::keyClick(shown.window, Qt::Key_Return);
    EXPECT_FALSE(manager.isActive());
    EXPECT_TRUE(UserDefaults::standard().boolValue(OnboardingManager::completionKey, false));
}

// The first tour of a first launch, started from the welcome sheet: the
// guide opens in a tab of its own meanwhile, and the tour still rings the
// controls of the tab on screen.
TEST(TourWiringTest, TheFirstTourFromTheWelcomeSheetSpotlightsTheToolbar)
{
    ShownDocumentWindow shown;
    shown.window->resize(1200, 800);
    OnboardingManager &manager = OnboardingManager::shared();
    // A first launch, as far as the welcome sheet can tell; put back after.
    UserDefaults &standard = UserDefaults::standard();
    // Each old value is read before its key is removed. An invalid one means the key was not
    // there, so restoring removes it again instead of writing an empty value.
    const QStringList firstLaunchKeys{WelcomeModel::hasCompletedOnboardingKey, WelcomeModel::autoOpenedGuideKey};
    QVariantList before;
    for (const QString &key : firstLaunchKeys) {
        before.append(standard.value(key));
        standard.remove(key);
    }
    // Runs on every way out, including the early return of a failed ASSERT, so the shared settings
    // are not left looking like a first launch.
    const auto restore = qScopeGuard([&] {
        for (qsizetype i = 0; i < firstLaunchKeys.size(); ++i) {
            if (before.at(i).isValid())
                standard.setValue(firstLaunchKeys.at(i), before.at(i));
            else
                standard.remove(firstLaunchKeys.at(i));
        }
    });

    QAction *showWelcome = helpItem(shown, QStringLiteral("Show Welcome"));
    ASSERT_NE(showWelcome, nullptr);
    showWelcome->trigger();
    WelcomeView *welcome = nullptr;
    // The sheet may take a while to appear, so each poll searches the visible top-level windows
    // until one holds the view; after that only its visibility is checked.
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (!welcome && widget->isVisible())
                welcome = widget->findChild<WelcomeView *>();
        return welcome && welcome->isVisible();
    }));
    // This local hides the helper function of the same name for the rest of the test.
    QPushButton *takeTheTour = nullptr;
    for (QPushButton *button : welcome->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Take the Tour"))
            takeTheTour = button;
    ASSERT_NE(takeTheTour, nullptr);
    QTest::mouseClick(takeTheTour, Qt::LeftButton);

    // Two views are the first tab and the guide's. Waiting for both the tour and the second tab
    // makes sure the spotlight is checked with the guide already open.
    ASSERT_TRUE(waitUntil([&] { return manager.isActive() && shown.window->views().size() == 2; }, 20000));
    TourPanel *panel = shown.delegate.tour().host().panel(shown.window);
    ASSERT_NE(panel, nullptr);
    QTest::keyClick(shown.window, Qt::Key_Return);
    ASSERT_EQ(manager.currentStep()->targetID, QStringLiteral("toolbar.vault"));
    ToolbarView *toolbar = nullptr;
    // With two tabs the window can hold more than one toolbar, and a plain findChild could return
    // one that is not on screen.
    for (ToolbarView *candidate : shown.window->findChildren<ToolbarView *>())
        if (candidate->isVisible())
            toolbar = candidate;
    ASSERT_NE(toolbar, nullptr);
    QWidget *vaultButton = toolbar->anchors().widget(QStringLiteral("toolbar.vault"));
    ASSERT_NE(vaultButton, nullptr);
    EXPECT_TRUE(waitUntil([&] {
        const QRect button(vaultButton->mapTo(shown.window, QPoint(0, 0)), vaultButton->size());
        const auto hole = panel->cutout();
        return hole && *hole == QRectF(button).adjusted(-8, -8, 8, 8);
    }));

    QTest::keyClick(shown.window, Qt::Key_Escape);
    EXPECT_FALSE(manager.isActive());
    // The window goes away at the end of the test, and no tab may still count as unsaved then.
    for (MainWindowView *tab : shown.window->views())
        tab->state()->setHasUnsavedChanges(false);
}

// Makes pictures for a person to look at and checks nothing itself; it is skipped while the
// variable is unset or empty.
TEST(TourWiringTest, Screenshots)
{
    const QString folder = qEnvironmentVariable("TP_WINDOW_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "set TP_WINDOW_SCREENSHOTS to a folder to look at the window";
    ShownDocumentWindow shown;
    shown.window->resize(1200, 800);
    QTest::qWait(800);
    shown.delegate.startTour();
    QTest::keyClick(shown.window, Qt::Key_Return);
    QTest::qWait(500);
    shown.window->grab().save(folder + QStringLiteral("/tour-spotlight.png"));
    // Goes by the step's id, so steps added before it do no harm. The step has to lie ahead of the
    // current one for the loop to end.
    while (OnboardingManager::shared().currentStep()->id != QStringLiteral("tip.play"))
        OnboardingManager::shared().next();
    QTest::qWait(300);
    shown.window->grab().save(folder + QStringLiteral("/tour-tip.png"));
    // The manager is shared by the whole process, so the tour is ended here for the tests that
    // follow.
    OnboardingManager::shared().finish(false);
}
