#pragma once

#include <QtGlobal>

#include <algorithm>

// A limit on a wait that counts from the last sign of progress, not from the
// start: a slow task that keeps moving (a page loading on a busy machine) is
// waited for, one that shows nothing for the whole limit is given up on.
// Times are the caller's clock in milliseconds, so the rule is tried without
// waiting.
class ProgressDeadline
{
public:
    explicit ProgressDeadline(qint64 limitMs)
        : m_limit(limitMs)
    {
    }

    void start(qint64 now) { m_lastProgress = now; }
    // A sign of progress: the whole limit again from `now`. Also one that
    // is told late, after the limit ran out but before anyone looked: on a
    // busy machine the sign and the look wait in the same queue.
    void noteProgress(qint64 now) { m_lastProgress = std::max(m_lastProgress, now); }

    qint64 remaining(qint64 now) const { return std::max<qint64>(0, m_lastProgress + m_limit - now); }
    bool hasExpired(qint64 now) const { return remaining(now) == 0; }

private:
    qint64 m_limit;
    qint64 m_lastProgress = 0;
};
