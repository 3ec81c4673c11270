#pragma once

// Waits for work of no fixed length (a page loaded by the web engine, a PDF
// printed, a window drawn anew by the X server) for as long as the program
// gets on with it, however slowly a busy machine lets it go: the wait gives
// up only after a stretch in which the work was at rest, never after a fixed
// time from its start.
//
// The work is whatever runs besides the thread that waits (its polling is no
// work), of the parts asked for: the processes this one started (the web
// engine's processes, a tool it runs), this process's other threads (the
// engine's) and, where a test runs inside a session of its own (an X server
// and a window manager started for it), the rest of that session. A test that
// keeps the X server busy itself (reading the screen) leaves the session out.
// A program at rest still wakes now and then (a caret blinks, a timer
// ticks): work is at least a fiftieth of a core between two looks, which a
// program at work keeps far above on a machine with a hundred processes to
// run, and a program at rest stays far below.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QList>
#include <QPair>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <utility>

class ProgramAtWork
{
public:
    // How often the wait looks at the work, and the least share of a core
    // (one part in this many) the work had meanwhile that counts as work.
    static constexpr int lookMs = 1000;
    static constexpr int leastShareOfACore = 50;

    enum Part { startedProcesses = 0x1, otherThreads = 0x2, session = 0x4 };
    Q_DECLARE_FLAGS(Parts, Part)

    // `sessionRoot` is the process whose other descendants (besides this
    // process) are the session.
    explicit ProgramAtWork(Parts parts = Parts(startedProcesses) | otherThreads, qint64 sessionRoot = 0)
        : m_parts(parts)
        , m_sessionRoot(sessionRoot)
    {
        m_lastLook = processorMs();
    }

    // Whether the work had its least share of a core in the `sinceMs` since
    // the last look (which this then is).
    bool showsProgress(qint64 sinceMs)
    {
        const qint64 now = processorMs();
        return (now - std::exchange(m_lastLook, now)) * leastShareOfACore >= sinceMs;
    }

    // Processor time the work has had so far. Time of a process that ended
    // stays counted: the sum only grows.
    qint64 processorMs()
    {
        const qint64 self = getpid();
        if (m_parts & otherThreads) {
            // This process's threads but the waiting (main) one and the one
            // that reads the X server's replies, which works for every read
            // of the screen a test makes: the process's count holds its
            // ended threads too.
            qint64 others = ticksOf(QStringLiteral("/proc/self/stat"));
            const QString tasks = QStringLiteral("/proc/self/task/");
            for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                QFile name(tasks + task + QStringLiteral("/comm"));
                if (task.toLongLong() == self
                    || (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "QXcbEventQueue"))
                    others -= ticksOf(tasks + task + QStringLiteral("/stat"));
            }
            m_ownOthers = qMax(m_ownOthers, others);
        }
        QList<qint64> below;
        if (m_parts & startedProcesses)
            below = descendantsOf(self);
        if ((m_parts & session) && m_sessionRoot > 0) {
            for (qint64 pid : descendantsOf(m_sessionRoot)) {
                if (pid != self && !below.contains(pid))
                    below << pid;
            }
        }
        for (qint64 pid : below) {
            const QString stat = QStringLiteral("/proc/%1/stat").arg(pid);
            const qint64 ticks = ticksOf(stat);
            const QPair<qint64, QByteArray> key{pid, startOf(stat)};
            if (ticks > m_seen.value(key))
                m_seen.insert(key, ticks);
        }
        qint64 total = m_ownOthers;
        for (qint64 ticks : std::as_const(m_seen))
            total += ticks;
        return total * 1000 / sysconf(_SC_CLK_TCK);
    }

private:
    static QList<QByteArray> statFields(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray stat = file.readAll();
        // The name in parentheses may hold spaces; the fields follow it.
        const qsizetype close = stat.lastIndexOf(')');
        return close < 0 ? QList<QByteArray>() : stat.mid(close + 2).split(' ');
    }

    // User and system time.
    static qint64 ticksOf(const QString &path)
    {
        const QList<QByteArray> fields = statFields(path);
        return fields.size() > 12 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : 0;
    }

    // When it started: a process id is used again.
    static QByteArray startOf(const QString &path)
    {
        const QList<QByteArray> fields = statFields(path);
        return fields.size() > 19 ? fields.at(19) : QByteArray();
    }

    // Every process below `pid` (a child belongs to the thread that
    // started it).
    static QList<qint64> descendantsOf(qint64 pid)
    {
        QList<qint64> found;
        QList<qint64> stack{pid};
        while (!stack.isEmpty()) {
            const qint64 parent = stack.takeLast();
            const QStringList tasks = QDir(QStringLiteral("/proc/%1/task").arg(parent)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            for (const QString &task : tasks) {
                QFile children(QStringLiteral("/proc/%1/task/%2/children").arg(parent).arg(task));
                if (!children.open(QIODevice::ReadOnly))
                    continue;
                for (const QByteArray &child : children.readAll().split(' ')) {
                    bool ok = false;
                    const qint64 childPid = child.trimmed().toLongLong(&ok);
                    if (ok && !found.contains(childPid)) {
                        found << childPid;
                        stack << childPid;
                    }
                }
            }
        }
        return found;
    }

    Parts m_parts;
    qint64 m_sessionRoot;
    qint64 m_ownOthers = 0;
    QHash<QPair<qint64, QByteArray>, qint64> m_seen;
    qint64 m_lastLook = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ProgramAtWork::Parts)

// Runs the event loop until `condition` holds; false once `work` showed no
// progress for `quietMs`. The quiet stretch counts the time the wait looked
// in: a look held up by this thread's own work (the program's, run by the
// event loop here) counts as two looks, however long it was held.
inline bool waitWhileAtWork(const std::function<bool()> &condition, int quietMs, ProgramAtWork &work)
{
    qint64 quiet = 0;
    QElapsedTimer sinceLook;
    sinceLook.start();
    while (!condition()) {
        if (sinceLook.elapsed() >= ProgramAtWork::lookMs) {
            const qint64 since = sinceLook.restart();
            if (work.showsProgress(since))
                quiet = 0;
            else if ((quiet += std::min<qint64>(since, 2 * ProgramAtWork::lookMs)) > quietMs)
                return condition();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

inline bool waitWhileAtWork(const std::function<bool()> &condition, int quietMs)
{
    ProgramAtWork work;
    return waitWhileAtWork(condition, quietMs, work);
}
