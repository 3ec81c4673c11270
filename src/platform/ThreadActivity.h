#pragma once

#include <QSet>
#include <QString>

// What the threads of this process are doing, as the kernel reports it. Some
// libraries set themselves up on a thread of their own and report nothing
// back; a caller that must not go ahead before that set-up is done can wait
// until the thread has gone idle instead of guessing a time.
namespace ThreadActivity {

// Ids of this process's threads; empty where the system does not list them.
QSet<qint64> threadIds();

enum class State {
    idleLoop, // sleeps in an event loop's poll: nothing posted to it waits
    busy,     // runs, or sleeps elsewhere (on a lock, a timer, ...)
    unknown,  // gone, or the system does not tell
};
State state(qint64 id);

// Waits, up to `limitMs` and handling events meanwhile, until every thread
// among `ids` of a QThread without a name is idle.
// False when the limit passed first, or when no such thread is there or the
// system does not tell.
bool waitUntilIdle(const QSet<qint64> &ids, int limitMs);

} // namespace ThreadActivity
