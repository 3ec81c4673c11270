#include "platform/SystemQuitRequests.h"

#include "TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>

namespace {

void (*handlerOf(int signal))(int)
{
    struct sigaction action = {};
    ::sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

} // namespace

// SIGTERM, SIGHUP and SIGINT reach the event loop as a quit request, one
// each; once the requests go, the signals are handled as before.
TEST(SystemQuitRequestsTest, EndingSignalsArriveAsQuitRequestsInTheEventLoop)
{
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        const auto before = handlerOf(signal);
        {
            SystemQuitRequests requests;
            QSignalSpy quits(&requests, &SystemQuitRequests::quitRequested);
            ASSERT_EQ(std::raise(signal), 0);
            EXPECT_TRUE(quits.isEmpty()) << "not from inside the handler";
            EXPECT_TRUE(waitUntil([&] { return quits.size() == 1; }));
        }
        EXPECT_EQ(handlerOf(signal), before);
    }
}

// Started with SIGHUP ignored (nohup) or SIGINT ignored (a background job),
// the program keeps ignoring it.
TEST(SystemQuitRequestsTest, AnIgnoredHangUpOrInterruptStaysIgnored)
{
    for (int signal : {SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        const auto before = std::signal(signal, SIG_IGN);
        {
            SystemQuitRequests requests;
            EXPECT_EQ(handlerOf(signal), SIG_IGN);
            EXPECT_NE(handlerOf(SIGTERM), SIG_IGN);
        }
        std::signal(signal, before);
    }
}
