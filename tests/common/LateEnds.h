#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <chrono>

// The stress tests of work that ends on another thread after its owner is
// gone. Round by round, an owner starts its work, the test waits until the
// work shows it is at its last steps (a sign it leaves on the worker, or its
// future's end), then waits a little longer each round before destroying the
// owner. The rounds sweep a
// span wider than the work's last steps take, so some of them end the owner
// just as the work reports back, whatever the machine's speed: what must hold
// holds in every round, the rounds only make the bad moment come.
namespace LateEnds {

constexpr int rounds = 1200;
constexpr int steps = 400;

// The wait of `round` after the sign, in a sweep over `spanMicroseconds`:
// wider than the steps between the sign and the report take.
inline double delayOfRound(int round, double spanMicroseconds)
{
    return spanMicroseconds * (round % steps) / steps;
}

// Busy on purpose: a sleep wakes far later than the moment aimed at.
inline void spin(double microseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double, std::micro>(microseconds);
    while (std::chrono::steady_clock::now() < end) {
    }
}

// Waits for `condition` without leaving the thread, for the same reason;
// false after a minute.
template <typename Condition>
bool awaitTrue(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
    }
    return true;
}

// A folder in memory where the system has one: the rounds' writes then do
// not wait on the disk.
inline QString memoryFolderTemplate()
{
    const QString shared = QStringLiteral("/dev/shm");
    const QString base = QDir(shared).exists() && QFileInfo(shared).isWritable() ? shared : QDir::tempPath();
    return base + QStringLiteral("/tallowpress-late-XXXXXX");
}

} // namespace LateEnds
