/*
 * Checks a wait that runs out only after a full limit without progress. Times are plain numbers
 * handed in by the test, so nothing sleeps and results don't depend on the machine's speed.
 */
#include "platform/ProgressDeadline.h"

#include <gtest/gtest.h>

#include <vector>

// Each row: signs of progress at the given times after a start at 0, with a
// limit of 1000; then whether the wait has run out at `at`.
TEST(ProgressDeadlineTest, TheLimitCountsFromTheLastSignOfProgress)
{
    const struct
    {
        const char *name;
        std::vector<qint64> progress;
        qint64 at;
        bool expired;
    } rows[] = {
        {"nothing yet, within the limit", {}, 999, false},
        {"nothing at all for the limit", {}, 1000, true},
        {"a slow start that moves", {900}, 1800, false},
        {"signs all along, long after the start", {900, 1800, 2700, 3600}, 4500, false},
        {"signs, then nothing for the limit", {900, 1800}, 2800, true},
        {"a sign told after the limit ran out still counts", {1200}, 1300, false},
        {"signs out of order count by the latest", {900, 400}, 1800, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ProgressDeadline deadline(1000);
        deadline.start(0);
        for (const qint64 at : row.progress)
            deadline.noteProgress(at);
        // With progress at 900 the limit ends at 1900, so 1800 is still in time; with none, 1000
        // itself already counts as expired.
        EXPECT_EQ(deadline.hasExpired(row.at), row.expired);
    }
}

TEST(ProgressDeadlineTest, RemainingIsWhatIsLeftOfTheLimitSinceTheLastSign)
{
    ProgressDeadline deadline(1000);
    deadline.start(50);
    EXPECT_EQ(deadline.remaining(50), 1000);
    deadline.noteProgress(700);
    // The sign at 700 moves the end to 1700, which leaves 800 at 900; past the end the result
    // stays at 0 instead of going negative.
    EXPECT_EQ(deadline.remaining(900), 800);
    EXPECT_EQ(deadline.remaining(5000), 0);
}
