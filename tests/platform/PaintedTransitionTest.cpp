/*
 * Checks the pictures laid over a host widget during a fade or slide: they let clicks through, end
 * by themselves or when cut short, and delete themselves afterwards. QPointers show the deletion,
 * since they turn null once the object is gone.
 */
#include "platform/PaintedTransition.h"

#include "TestSupport.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The child belongs to the host through Qt's parent link and goes with it. It covers x 10 to 89
// and y 10 to 49, so the point (20, 20) lies on it.
struct ShownHost
{
    ShownHost()
    {
        host.resize(200, 100);
        child = new QWidget(&host);
        child->setGeometry(10, 10, 80, 40);
        host.show();
    }
    QWidget host;
    QWidget *child;
};

} // namespace

TEST(PaintedTransitionTest, AFadeEndsByItselfAndLeavesNothingThatTakesClicks)
{
    ShownHost shown;
    const QPixmap before = PaintedTransition::capture(shown.child);
    QPointer<PaintedTransition> fade =
        PaintedTransition::fadeOut(&shown.host, shown.child->geometry(), before, 150, QEasingCurve::InOutQuad);
    ASSERT_TRUE(fade);
    EXPECT_TRUE(fade->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(shown.host.childAt(20, 20), shown.child) << "a click reaches the widget under the picture";
    QSignalSpy finished(fade.data(), &PaintedTransition::finished);
    // Waits for the deletion, not just the end of the animation, so the checks below see what is
    // left for good.
    EXPECT_TRUE(waitUntil([&] { return !fade; }, 20000));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(shown.host.findChildren<PaintedTransition *>().isEmpty());
}

TEST(PaintedTransitionTest, CutShortOrWithNothingToShowItLeavesNothing)
{
    ShownHost shown;
    // A minute long, so that only finish() can end it within the test.
    QPointer<PaintedTransition> fade = PaintedTransition::fadeOut(
        &shown.host, shown.child->geometry(), PaintedTransition::capture(shown.child), 60'000, QEasingCurve::Linear);
    ASSERT_TRUE(fade);
    fade->finish();
    // finish() hides the picture at once but leaves the object alive until its deferred deletion
    // is delivered.
    EXPECT_FALSE(fade->isVisible());
    // Called outside an event loop, its deletion waits for the posted events.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(fade);

    // A slide-in over a widget that hides before it starts ends at once.
    QPointer<PaintedTransition> slide = PaintedTransition::slideIn(
        &shown.host, shown.child->geometry(), shown.child, Qt::black, 60'000, QEasingCurve::Linear, QPoint(-80, 0));
    ASSERT_TRUE(slide);
    shown.child->hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(slide);

    // Nothing is drawn on a widget that is not on screen.
    QWidget hidden;
    // Never shown, so fadeOut() has to return null instead of a transition.
    hidden.resize(100, 100);
    EXPECT_EQ(PaintedTransition::fadeOut(&hidden, hidden.rect(), PaintedTransition::capture(&hidden), 150,
                                         QEasingCurve::Linear),
              nullptr);
}
