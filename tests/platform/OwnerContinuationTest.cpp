#include "platform/OwnerContinuation.h"

#include "TestSupport.h"

#include <QPromise>
#include <QSemaphore>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <memory>

// The continuation runs on the owner's thread with the result, after the
// call returns, even for work done before it was asked for.
TEST(OwnerContinuationTest, ContinuesOnTheOwnersThreadWithTheResult)
{
    QObject owner;
    std::optional<int> got;
    QThread *ranOn = nullptr;
    continueOnOwner(&owner, QtConcurrent::run([] { return 42; }), [&](int value) {
        got = value;
        ranOn = QThread::currentThread();
    });
    ASSERT_TRUE(waitUntil([&] { return got.has_value(); }, 60000));
    EXPECT_EQ(*got, 42);
    EXPECT_EQ(ranOn, owner.thread());

    bool voidRan = false;
    continueOnOwner(&owner, QtFuture::makeReadyFuture(), [&] { voidRan = true; });
    EXPECT_FALSE(voidRan);
    EXPECT_TRUE(waitUntil([&] { return voidRan; }, 60000));
}

// Work that ends after its owner is gone, or is cancelled, is not continued.
TEST(OwnerContinuationTest, NoContinuationForAGoneOwnerOrACancelledFuture)
{
    QSemaphore release;
    auto owner = std::make_unique<QObject>();
    bool reached = false;
    QFuture<int> late = QtConcurrent::run([&] {
        release.acquire();
        return 1;
    });
    continueOnOwner(owner.get(), late, [&](int) { reached = true; });
    owner.reset();
    release.release();
    late.waitForFinished();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(reached);

    QObject living;
    QPromise<int> promise;
    promise.start();
    continueOnOwner(&living, promise.future(), [&](int) { reached = true; });
    promise.future().cancel();
    promise.finish();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(reached);
}

// A continuation may end its owner (a job that deletes itself once done).
TEST(OwnerContinuationTest, AContinuationMayEndItsOwner)
{
    auto *owner = new QObject;
    bool destroyed = false;
    QObject::connect(owner, &QObject::destroyed, [&] { destroyed = true; });
    continueOnOwner(owner, QtFuture::makeReadyFuture(7), [owner](int) { delete owner; });
    EXPECT_TRUE(waitUntil([&] { return destroyed; }, 60000));
    QCoreApplication::processEvents();
}
