/*
 * Starts a detached watchdog at a test's first failure, which ends the process unless the count of
 * ended tests, kept under one mutex, moves on within the limit.
 */
#include "HangAfterFailure.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

// Shared with a watchdog thread that may outlive main: never destroyed.
struct Watch
{
    std::mutex mutex;
    std::condition_variable ended;
    unsigned long long test = 0; // counts the tests that ended
    bool armed = false;
};

Watch &watch()
{
    static Watch *shared = new Watch;
    return *shared;
}

} // namespace

void HangAfterFailure::OnTestPartResult(const ::testing::TestPartResult &result)
{
    if (!result.failed())
        return;
    Watch &w = watch();
    std::lock_guard lock(w.mutex);
    if (w.armed)
        return;
    w.armed = true;
    // The wait compares counts instead of reading armed: if this is 4, the test's end makes it 5,
    // and the watchdog leaves even if the next test has already armed again.
    const unsigned long long failing = w.test;
    std::thread([&w, failing] {
        std::unique_lock lock(w.mutex);
        if (w.ended.wait_for(lock, std::chrono::seconds(limitSeconds), [&] { return w.test != failing; }))
            return;
        std::fprintf(stderr, "The failed test did not end within %d s after its failure; ending the process.\n",
                     limitSeconds);
        std::fflush(stderr);
        // Skips destructors and exit handlers, which could wait on the same stuck work.
        std::_Exit(EXIT_FAILURE);
    }).detach();
}

void HangAfterFailure::OnTestEnd(const ::testing::TestInfo &)
{
    Watch &w = watch();
    {
        std::lock_guard lock(w.mutex);
        ++w.test;
        w.armed = false;
    }
    w.ended.notify_all();
}
