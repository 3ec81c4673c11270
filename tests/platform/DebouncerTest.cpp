/*
 * Checks that a Debouncer keeps only the last action scheduled and runs it once, on flush() or by
 * itself after its delay, unless cancel() drops it first. The tests that flush by hand use a long
 * delay so that the timer does not fire in between.
 */
#include "platform/Debouncer.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(DebouncerTest, BurstFoldsIntoTheLastAction)
{
    Debouncer debouncer(10'000);
    QStringList ran;
    for (const char *word : {"a", "b", "c"})
        debouncer.schedule([&ran, word] { ran << QString::fromLatin1(word); });
    EXPECT_TRUE(debouncer.isPending());
    EXPECT_TRUE(ran.isEmpty());

    debouncer.flush();
    EXPECT_EQ(ran, QStringList{QStringLiteral("c")});
    EXPECT_FALSE(debouncer.isPending());
    debouncer.flush();
    EXPECT_EQ(ran.size(), 1);
}

TEST(DebouncerTest, CancelDropsThePendingAction)
{
    Debouncer debouncer(10'000);
    bool ran = false;
    debouncer.schedule([&] { ran = true; });
    debouncer.cancel();
    debouncer.flush();
    EXPECT_FALSE(ran);
}

TEST(DebouncerTest, FiresByItselfAfterTheDelay)
{
    Debouncer debouncer(1);
    int runs = 0;
    debouncer.schedule([&] { ++runs; });
    EXPECT_TRUE(waitUntil([&] { return runs == 1; }));
}

TEST(DebouncerTest, ActionMayRescheduleItself)
{
    Debouncer debouncer(10'000);
    int runs = 0;
    debouncer.schedule([&] {
        ++runs;
        // The outer action must be released before it runs, or this newly scheduled one would be
        // lost with it. The first flush brings runs to 1, the second to 2.
        debouncer.schedule([&] { ++runs; });
    });
    debouncer.flush();
    EXPECT_TRUE(debouncer.isPending());
    debouncer.flush();
    EXPECT_EQ(runs, 2);
}
