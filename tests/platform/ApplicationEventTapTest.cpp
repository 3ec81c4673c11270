/*
 * Sends events to a plain object and checks which watchers hear of them, in what order, and
 * whether the object still gets the event. Watchers are registered with an owner object and a list
 * of event types; the latest registered hears first, and one that returns true keeps the event
 * from its receiver. The second test changes the set of watchers from inside a callback, while an
 * event is still on its way through them.
 */
#include "platform/ApplicationEventTap.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Sends an event of `type` to `receiver` as the application delivers any.
bool send(QObject &receiver, QEvent::Type type)
{
    QEvent event(type);
    // Delivery is synchronous: the watchers and the receiver have run by the time this returns, so
    // tests can check at once. The event may live on the stack because sendEvent does not take
    // ownership of it.
    return QCoreApplication::sendEvent(&receiver, &event);
}

// Counts the events that reach it.
class Receiver : public QObject
{
public:
    int received = 0;

protected:
    bool event(QEvent *event) override
    {
        // Counts just the types these tests send for counting, so other events that reach the
        // object do not disturb the totals.
        if (event->type() == QEvent::Hide || event->type() == QEvent::Show || event->type() == QEvent::DragEnter)
            ++received;
        return QObject::event(event);
    }
};

} // namespace

TEST(ApplicationEventTapTest, AWatcherSeesItsTypesOnlyTheLatestFirstAndMayStopAnEvent)
{
    Receiver receiver;
    QStringList seen;
    // The owners are declared after the list their callbacks write to, so they are destroyed
    // before it.
    auto hides = std::make_unique<QObject>();
    auto drags = std::make_unique<QObject>();
    ApplicationEventTap::watch(hides.get(), {QEvent::Hide, QEvent::Show}, [&](QObject *watched, QEvent *event) {
        EXPECT_EQ(watched, &receiver);
        seen << QStringLiteral("hides:%1").arg(event->type());
        return false;
    });
    ApplicationEventTap::watch(drags.get(), {QEvent::Hide, QEvent::DragEnter}, [&](QObject *, QEvent *event) {
        seen << QStringLiteral("drags:%1").arg(event->type());
        // Stops the drag but lets the hide go on, so one watcher shows both outcomes.
        return event->type() == QEvent::DragEnter;
    });

    send(receiver, QEvent::Hide);
    // Both watch this type, and the one registered second comes first.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("drags:%1").arg(QEvent::Hide), QStringLiteral("hides:%1").arg(QEvent::Hide)}));
    EXPECT_EQ(receiver.received, 1);

    seen.clear();
    send(receiver, QEvent::Show);
    EXPECT_EQ(seen, QStringList{QStringLiteral("hides:%1").arg(QEvent::Show)});
    // Stopped by its watcher: the receiver never has it.
    seen.clear();
    send(receiver, QEvent::DragEnter);
    EXPECT_EQ(seen, QStringList{QStringLiteral("drags:%1").arg(QEvent::DragEnter)});
    // Still 2, from the hide and the show.
    EXPECT_EQ(receiver.received, 2);
    // Of no type anyone watches: it goes by.
    seen.clear();
    send(receiver, QEvent::FocusAboutToChange);
    EXPECT_TRUE(seen.isEmpty());

    // A watcher goes with its owner, or when it stops.
    drags.reset();
    // The two endings differ: one owner has been destroyed, while this one lives on and is merely
    // unwatched.
    ApplicationEventTap::unwatch(hides.get());
    send(receiver, QEvent::Hide);
    send(receiver, QEvent::DragEnter);
    EXPECT_TRUE(seen.isEmpty());
    // Two more than before: with its watcher gone, the drag now reaches the receiver too.
    EXPECT_EQ(receiver.received, 4);
}

TEST(ApplicationEventTapTest, AWatcherMayEndAnotherOrItselfWhileAnEventPasses)
{
    // A tab closing as a widget hides ends the watchers of its parts.
    Receiver receiver;
    // Registered in this order, they are called third, second, first. The second can therefore end
    // the first before its turn.
    auto first = std::make_unique<QObject>();
    auto second = std::make_unique<QObject>();
    auto third = std::make_unique<QObject>();
    int firstCalls = 0;
    int thirdCalls = 0;
    ApplicationEventTap::watch(first.get(), {QEvent::Hide}, [&](QObject *, QEvent *) {
        ++firstCalls;
        return false;
    });
    ApplicationEventTap::watch(second.get(), {QEvent::Hide}, [&](QObject *, QEvent *) {
        first.reset();
        // Destroys the owner of the callback now running, which must still be able to return
        // afterwards.
        second.reset();
        return false;
    });
    ApplicationEventTap::watch(third.get(), {QEvent::Hide}, [&](QObject *, QEvent *) {
        ++thirdCalls;
        return false;
    });

    send(receiver, QEvent::Hide);
    EXPECT_EQ(thirdCalls, 1);
    EXPECT_EQ(firstCalls, 0) << "ended before its turn";
    // The second round shows that the remaining watcher still works after two were removed during
    // a delivery.
    send(receiver, QEvent::Hide);
    EXPECT_EQ(thirdCalls, 2);
    EXPECT_EQ(firstCalls, 0);
    // Ends the last watcher while the counter its callback refers to still exists.
    ApplicationEventTap::unwatch(third.get());
}
