/*
 * Checks that a post reaches the observers registered under its name, with its object, for as long
 * as their context object lives. No event loop runs between posting and checking, so delivery has
 * to happen inside post().
 */
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"

#include <gtest/gtest.h>

#include <memory>

TEST(NotificationCenterTest, DeliversTheObjectToObserversOfThatNameOnly)
{
    NotificationCenter center;
    QObject context;
    QStringList received;
    int saves = 0;
    center.observe(Notifications::applyTemplateContent, &context,
                   [&](const QVariant &object) { received << object.toString(); });
    center.observe(Notifications::documentDidSave, &context, [&](const QVariant &) { ++saves; });

    center.post(Notifications::applyTemplateContent, QStringLiteral("# Title"));
    center.post(Notifications::documentDidSave);
    // Nobody observes this name, so the post must pass without touching either observer.
    center.post(QStringLiteral("com.vesk.somethingElse"), QStringLiteral("ignored"));

    EXPECT_EQ(received, QStringList{QStringLiteral("# Title")});
    EXPECT_EQ(saves, 1);
}

TEST(NotificationCenterTest, ObserverStopsWithItsContext)
{
    NotificationCenter center;
    int calls = 0;
    auto context = std::make_unique<QObject>();
    center.observe(Notifications::recordVoiceNote, context.get(), [&](const QVariant &) { ++calls; });
    center.post(Notifications::recordVoiceNote);
    // Destroying the context is the only unsubscribing done here; the second post must find no
    // observer.
    context.reset();
    center.post(Notifications::recordVoiceNote);
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenterTest, NamesKeepTheirWireValues)
{
    // The literals pin the exact strings, whose prefixes differ on purpose of the check: making
    // them uniform would fail here.
    EXPECT_EQ(Notifications::insertMarkdown, QStringLiteral("com.vesk.insertMarkdown"));
    EXPECT_EQ(Notifications::onboardingAction, QStringLiteral("tallowPress.onboardingAction"));
    EXPECT_EQ(Notifications::aiStreamIntoEditorChanged, QStringLiteral("aiStreamIntoEditorChanged"));
}
