#include "platform/ProcessorTime.h"

#include <QFile>
#include <QList>

namespace ProcessorTime {

std::optional<qint64> ofProcess(qint64 pid)
{
    if (pid <= 0)
        return std::nullopt;
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray stat = file.readAll();
    // The process's name, in parentheses, may hold spaces and parentheses of
    // its own: the fields are counted from after its last closing one, where
    // the third (the state) comes first; user and system time are the 14th
    // and 15th of all.
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(nameEnd + 1).simplified().split(' ');
    constexpr qsizetype userTime = 14 - 3;
    constexpr qsizetype systemTime = 15 - 3;
    if (fields.size() <= systemTime)
        return std::nullopt;
    bool userOk = false;
    bool systemOk = false;
    const qint64 ticks = fields.at(userTime).toLongLong(&userOk) + fields.at(systemTime).toLongLong(&systemOk);
    if (!userOk || !systemOk)
        return std::nullopt;
    return ticks;
}

} // namespace ProcessorTime
