/*
 * Checks how ExportReply hands a result to its handler: through the event loop on the context's
 * thread, as cancelled if the token was cancelled, and not at all once the context is gone. Each
 * test delivers first and then lets events run, because nothing arrives before that.
 */
#include "export/ExportResult.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(ExportReplyTest, deliversOnceLaterOnTheContextsThread)
{
    QObject context;
    std::optional<ExportResult> received;
    int calls = 0;
    ExportReply reply(&context, [&](const ExportResult &result) {
        ++calls;
        received = result;
        EXPECT_EQ(QThread::currentThread(), context.thread());
    });
    reply.deliver(QByteArrayLiteral("%PDF"));
    EXPECT_EQ(calls, 0);   // never inside the starting call
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }));
    ASSERT_TRUE(received->hasBytes());
    EXPECT_EQ(received->bytes(), QByteArrayLiteral("%PDF"));
}

TEST(ExportReplyTest, cancelledRunCompletesWithCancelled)
{
    QObject context;
    std::optional<ExportResult> received;
    ExportCancelToken token;
    ExportReply reply(&context, [&](const ExportResult &result) { received = result; }, token);
    // Cancelled after the reply was built, so the reply has to share the token's state. The bytes
    // delivered next are replaced by the cancelled error.
    token.cancel();
    EXPECT_TRUE(reply.isCancelled());
    reply.deliver(QByteArrayLiteral("bytes"));
    ASSERT_TRUE(waitUntil([&] { return received.has_value(); }));
    ASSERT_FALSE(received->hasBytes());
    EXPECT_EQ(received->error().kind(), ExportError::Kind::cancelled);
}

TEST(ExportReplyTest, nothingReachesADestroyedContext)
{
    // Declared outside the block, so a late call would still have a live variable to set.
    bool called = false;
    {
        // The context dies at the end of this block, with the delivery still queued because no
        // events have run yet.
        QObject context;
        ExportReply reply(&context, [&](const ExportResult &) { called = true; });
        reply.deliver(ExportError(ExportError::Kind::invalidContent));
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

} // namespace
