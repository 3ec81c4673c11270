#include "platform/ThreadActivity.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <sys/syscall.h>
#include <unistd.h>

namespace ThreadActivity {

namespace {

QByteArray readTaskFile(qint64 id, const char *name)
{
    QFile file(QStringLiteral("/proc/self/task/%1/%2").arg(id).arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().trimmed();
}

bool isPollCall(long number)
{
#ifdef SYS_poll
    if (number == SYS_poll)
        return true;
#endif
    return number == SYS_ppoll;
}

} // namespace

QSet<qint64> threadIds()
{
    QSet<qint64> ids;
    const QStringList entries = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool ok = false;
        const qint64 id = entry.toLongLong(&ok);
        if (ok)
            ids.insert(id);
    }
    return ids;
}

State state(qint64 id)
{
    // The state follows the name in parentheses, which may hold anything.
    const QByteArray stat = readTaskFile(id, "stat");
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0 || close + 2 >= stat.size())
        return State::unknown;
    if (stat.at(close + 2) != 'S')
        return State::busy;
    // An event loop with nothing to handle sleeps in poll; a loop that still
    // has posted events polls without sleeping, and a thread blocked on a
    // lock sleeps elsewhere.
    const QByteArray call = readTaskFile(id, "syscall");
    if (call.isEmpty())
        return State::unknown;
    if (call == "running")
        return State::busy;
    bool ok = false;
    const long number = call.left(call.indexOf(' ')).toLong(&ok);
    if (!ok)
        return State::unknown;
    return isPollCall(number) ? State::idleLoop : State::busy;
}

bool waitUntilIdle(const QSet<qint64> &ids, int limitMs)
{
    // A QThread without a name names its system thread after its class once
    // it runs, and bears the name of the thread that started it until then;
    // pools and libraries name theirs.
    const QByteArray ownName = readTaskFile(::gettid(), "comm");
    const QDeadlineTimer deadline(limitMs);
    while (true) {
        bool idle = true;
        bool watched = false;
        for (const qint64 id : ids) {
            const QByteArray name = readTaskFile(id, "comm");
            if (name != "QThread" && name != ownName)
                continue;
            watched = true;
            const State now = state(id);
            if (now == State::unknown && QFile::exists(QStringLiteral("/proc/self/task/%1").arg(id)))
                return false; // the system does not tell
            idle = idle && now != State::busy;
        }
        if (!watched)
            return false; // none to watch: the system names threads otherwise
        if (idle)
            return true;
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
        QThread::msleep(5);
    }
}

} // namespace ThreadActivity
