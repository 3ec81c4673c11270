// Waiting for a thread that reports nothing: its event loop must have handled
// what was posted to it, whatever the machine's speed.
#include "platform/ThreadActivity.h"

#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

TEST(ThreadActivityTest, WaitsUntilANewThreadHasHandledWhatWasPostedToIt)
{
    const QSet<qint64> before = ThreadActivity::threadIds();
    ASSERT_FALSE(before.isEmpty());
    QThread thread;
    QObject worker;
    worker.moveToThread(&thread);
    QSemaphore release;
    std::atomic<bool> handled = false;
    // Posted before the thread runs, as a library's set-up is.
    QMetaObject::invokeMethod(&worker, [&] {
        release.acquire();
        handled = true;
    });
    thread.start();
    const QSet<qint64> started = ThreadActivity::threadIds() - before;
    ASSERT_EQ(started.size(), 1);

    // Busy with what was posted: not idle, whatever time passes.
    EXPECT_FALSE(ThreadActivity::waitUntilIdle(started, 300));
    EXPECT_EQ(ThreadActivity::state(*started.begin()), ThreadActivity::State::busy);

    release.release();
    EXPECT_TRUE(ThreadActivity::waitUntilIdle(started, 60000));
    EXPECT_TRUE(handled);
    EXPECT_EQ(ThreadActivity::state(*started.begin()), ThreadActivity::State::idleLoop);

    thread.quit();
    thread.wait();
}

TEST(ThreadActivityTest, AThreadThatIsGoneIsNotKnown)
{
    EXPECT_EQ(ThreadActivity::state(-1), ThreadActivity::State::unknown);
    // Nothing to watch: the caller cannot rely on the wait.
    EXPECT_FALSE(ThreadActivity::waitUntilIdle({}, 1000));
}
