// The tour's model: step sequences with the requests they post, the frame
// registry, and where the hole and the card go.
#include "onboarding/OnboardingManager.h"
#include "onboarding/SpotlightGeometry.h"

#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/UserDefaults.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using A = OnboardingAction;

// A manager over a store of its own, recording every request it posts.
struct Tour
{
    // Member order matters: the store's path comes from this directory and the manager takes the
    // store, so each must be built before the next. Destruction runs the other way, and the
    // manager goes before the store it was given.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("s.ini"))};
    OnboardingManager manager{defaults};
    QList<A> posted;
    // Declared after the list the observer writes to, so it is destroyed before that list.
    QObject context;
    bool vaultOpen = false;
    bool aiOpen = false;

    Tour()
    {
        NotificationCenter::defaultCenter().observe(Notifications::onboardingAction, &context,
                                                    [this](const QVariant &object) {
                                                        // A payload of another type is skipped, so the list
                                                        // holds actions alone.
                                                        if (object.canConvert<A>())
                                                            posted.append(object.value<A>());
                                                    });
        // The closures read the flags at the moment of the call. A test can therefore change what
        // the manager sees in the middle of a tour by setting a flag.
        manager.getVaultOpen = [this] { return vaultOpen; };
        manager.getAIPanelOpen = [this] { return aiOpen; };
    }
    // Reads the store and not the manager, so it shows what was saved. A key never written counts
    // as not completed.
    bool completed() const { return defaults.boolValue(OnboardingManager::completionKey, false); }
};

} // namespace

TEST(OnboardingTourTest, TheSeventeenSteps)
{
    const auto &steps = OnboardingStep::tourSteps();
    // An assertion that ends the test here, because the indexed reads below need the list to be
    // long enough.
    ASSERT_EQ(steps.size(), 17);
    EXPECT_EQ(steps.at(1).targetID, QStringLiteral("toolbar.vault"));
    EXPECT_EQ(steps.at(2).shortcutHint, QStringLiteral("Ctrl+Shift+A"));
    EXPECT_EQ(steps.at(10).shortcutHint, QStringLiteral("Ctrl+/"));
    EXPECT_TRUE(steps.at(13).description.contains(QStringLiteral("Alt-click")));
    EXPECT_TRUE(steps.at(13).description.contains(QStringLiteral("the color picker")));
    // The equality checks both directions: a step that points at a target must name an edge, and a
    // tip must not.
    for (const auto &step : steps)
        EXPECT_EQ(step.preferredEdge.has_value(), !step.isTip()) << step.id.toStdString();
}

TEST(OnboardingTourTest, StepsPostTheirRequestsInOrder)
{
    Tour tour;
    // False as the second argument makes this a manual tour, true a first-launch one. The two end
    // differently.
    tour.manager.start(OnboardingStep::tourSteps(), false);
    EXPECT_EQ(tour.manager.progressText(), QStringLiteral("1 of 17"));
    tour.manager.next(); // 1 → 2: openVault
    tour.posted.clear();
    tour.manager.next(); // 2 → 3
    // The step being left cleans up before the step being entered makes its requests. Going back
    // keeps that order with the roles swapped, as the next check shows.
    EXPECT_EQ(tour.posted, (QList<A>{A::closeVault, A::openAIPanel}));
    tour.posted.clear();
    tour.manager.previous(); // 3 → 2
    EXPECT_EQ(tour.posted, (QList<A>{A::closeAIPanel, A::openVault}));

    // Escape on step 12 of a manual tour started with both panels closed.
    while (tour.manager.currentStepIndex() < 11)
        tour.manager.next();
    EXPECT_EQ(tour.manager.currentStep()->id, QStringLiteral("tip.quickActions"));
    tour.posted.clear();
    // Set after the start, so the state remembered from the start still says closed and the
    // manager has to notice the difference when it finishes.
    tour.aiOpen = true; // a panel left open since
    tour.manager.finish(false);
    // The first request is the quick actions step's own cleanup. The next two are the menu closes
    // that the endings below post as well. The last closes the AI panel, which was closed at the
    // start and is open now; the vault was closed both times, so nothing is posted for it.
    EXPECT_EQ(tour.posted, (QList<A>{A::closeQuickActions, A::closeSlashMenu, A::closeQuickActions, A::closeAIPanel}));
    EXPECT_FALSE(tour.manager.isActive());
    EXPECT_FALSE(tour.completed());
}

TEST(OnboardingTourTest, CompletingAFirstLaunchTourOpensBothPanels)
{
    Tour tour;
    tour.manager.start(OnboardingStep::tourSteps(), true);
    // Sixteen moves lead from step 1 to step 17. The seventeenth call, further down, has no step
    // to go to and ends the tour instead.
    for (int i = 0; i < 16; ++i)
        tour.manager.next();
    EXPECT_TRUE(tour.manager.isLastStep());
    EXPECT_EQ(tour.manager.progressText(), QStringLiteral("17 of 17"));
    tour.posted.clear();
    tour.manager.next();
    // Both flags are false from start to end, so restoring the starting state would post no panel
    // request. These two opens belong to completing a first-launch tour.
    EXPECT_EQ(tour.posted, (QList<A>{A::closeSlashMenu, A::closeQuickActions, A::openVault, A::openAIPanel}));
    EXPECT_TRUE(tour.completed());
    EXPECT_FALSE(tour.manager.snapshot());
}

TEST(OnboardingTourTest, AManualTourRestoresItsSnapshot)
{
    Tour tour;
    // Must be set before the start, which is when the state to restore is taken.
    tour.vaultOpen = true;
    tour.manager.start(OnboardingStep::tourSteps(), false);
    tour.manager.next(); // vault step
    tour.manager.next(); // ai step: vault closed, AI open
    // The fixture records requests without carrying them out, so the flags are set by hand to what
    // the two steps asked for.
    tour.vaultOpen = false;
    tour.aiOpen = true;
    tour.manager.next(); // a step without teardown
    tour.posted.clear();
    tour.manager.finish(false);
    // Both panels differ from the start, so both are put back, the AI panel closing before the
    // vault opens. The step itself adds nothing in front, unlike the quick actions step above.
    EXPECT_EQ(tour.posted, (QList<A>{A::closeSlashMenu, A::closeQuickActions, A::closeAIPanel, A::openVault}));
}

TEST(OnboardingTourTest, EdgesOfTheSequence)
{
    Tour tour;
    // An empty sequence still counts as active although it has no current step, so callers must
    // check the step and not rely on the active flag.
    tour.manager.start({}, false);
    EXPECT_TRUE(tour.manager.isActive());
    EXPECT_FALSE(tour.manager.currentStep());
    tour.manager.finish(false);
    EXPECT_FALSE(tour.manager.isActive());

    tour.manager.start(OnboardingStep::tourSteps(), false);
    tour.manager.previous(); // Left on step 1 changes nothing
    EXPECT_EQ(tour.manager.currentStepIndex(), 0);
    tour.manager.finish(false);
    tour.manager.next(); // nothing once ended
    EXPECT_EQ(tour.manager.currentStepIndex(), 0);
}

TEST(OnboardingTourTest, TheFrameRegistry)
{
    Tour tour;
    // Created before the first registration, so the counts below cover every change from an empty
    // registry.
    QSignalSpy changes(&tour.manager, &OnboardingManager::framesChanged);
    tour.manager.registerTargetFrame(QStringLiteral("toolbar.vault"), 1, QRect());
    EXPECT_EQ(changes.count(), 0) << "a zero frame is ignored";
    tour.manager.registerTargetFrame(QStringLiteral("toolbar.vault"), 1, QRect(10, 10, 30, 20));
    tour.manager.registerTargetFrame(QStringLiteral("toolbar.vault"), 1, QRect(10, 10, 30, 20));
    EXPECT_EQ(changes.count(), 1) << "the same frame changes nothing";
    // A frame is kept by target and window together: the same target in window 2 is a second entry
    // and leaves that of window 1 alone.
    tour.manager.registerTargetFrame(QStringLiteral("toolbar.vault"), 2, QRect(50, 10, 30, 20));

    tour.manager.start(OnboardingStep::tourSteps(), false);
    EXPECT_FALSE(tour.manager.currentTargetFrame(1)) << "the intro is a tip";
    tour.manager.next();
    // Step 2 points at this target. Its frames were registered before the tour started, and
    // starting keeps them.
    EXPECT_EQ(tour.manager.currentTargetFrame(1), QRect(10, 10, 30, 20));
    EXPECT_EQ(tour.manager.currentTargetFrame(2), QRect(50, 10, 30, 20)) << "each window has its own frames";

    tour.manager.unregisterTarget(QStringLiteral("toolbar.vault"), 1);
    EXPECT_FALSE(tour.manager.hasWindow(1)) << "a window's last anchor removes the window";
    EXPECT_TRUE(tour.manager.hasWindow(2));
}

TEST(SpotlightGeometryTest, WhereTheCardGoes)
{
    const auto &steps = OnboardingStep::tourSteps();
    const OnboardingStep &vault = steps.at(1); // no hint: half height 85
    const OnboardingStep &ai = steps.at(2);    // a hint: half height 100
    const QSizeF window(1200, 800);

    // The vault button at the top: the card below the hole.
    const QRectF button(100, 40, 28, 24);
    const QPointF below = SpotlightGeometry::tooltipPosition(vault, button, window);
    // The hole reaches 8 beyond the button, to y = 72. A gap of 14 and half the card's height, 85,
    // put the card's centre at 171.
    EXPECT_DOUBLE_EQ(below.y(), (40 + 24 + 8) + 14 + 85);
    // The button's centre is at x = 114, which would push the card past the left margin, so 176 is
    // used. In the overlay 300 wide below, the right-hand limit would be 300 - 176 = 124, less
    // than the left-hand one, and 176 still wins.
    EXPECT_DOUBLE_EQ(below.x(), 176) << "clamped to half the card plus the margin";

    // A hint makes the card taller: near the bottom it goes above.
    const QRectF low(600, 560, 28, 24);
    // The centre is at 691 and the card ends at 691 + 85 = 776, inside the window's 800.
    EXPECT_DOUBLE_EQ(SpotlightGeometry::tooltipPosition(vault, low, window).y(), 560 + 24 + 8 + 14 + 85);
    // Below the hole, this card's centre would be at 706 and its end at 806, past 800. It goes
    // above instead, centred at 438.
    EXPECT_DOUBLE_EQ(SpotlightGeometry::tooltipPosition(ai, low, window).y(), 560 - 8 - 14 - 100);

    // A narrow overlay: every card's centre is at x = 176.
    EXPECT_DOUBLE_EQ(SpotlightGeometry::tooltipPosition(vault, QRectF(300, 40, 28, 24), QSizeF(300, 800)).x(), 176);

    // An anchor outside the window, and every tip: the centre.
    EXPECT_EQ(SpotlightGeometry::tooltipPosition(vault, QRectF(-200, -200, 20, 20), window), QPointF(600, 400));
    // The anchor ends at -180, so even with its padding the hole misses the window, and no
    // rectangle is returned instead of an empty one.
    EXPECT_FALSE(SpotlightGeometry::cutoutRect(QRectF(-200, -200, 20, 20), window));
    // The button is inside the window, yet a tip ignores it.
    EXPECT_EQ(SpotlightGeometry::tooltipPosition(steps.at(14), button, window), QPointF(600, 400));

    // The preferred edge is tried first and is not repeated. The opposite edge comes last, after
    // bottom and top.
    EXPECT_EQ(SpotlightGeometry::edgeOrder(OnboardingStep::TooltipEdge::leading),
              (QList<OnboardingStep::TooltipEdge>{OnboardingStep::TooltipEdge::leading,
                                                  OnboardingStep::TooltipEdge::bottom,
                                                  OnboardingStep::TooltipEdge::top,
                                                  OnboardingStep::TooltipEdge::trailing}));
}
