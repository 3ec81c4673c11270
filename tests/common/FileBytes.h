#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>

// The bytes of the file at `path`, or "<missing>" when it cannot be read.
inline QByteArray bytesOfFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Replaces the file's bytes in place, as another program writing it would.
inline bool putFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Another program's edit that the size and time do not show: the bytes
// replaced in place by as many others and the old modification time put
// back (as `touch -d` does), to the nanosecond.
inline bool putFileBytesUnderTheOldTime(const QString &path, const QByteArray &sameSize)
{
    struct stat before = {};
    if (::stat(QFile::encodeName(path).constData(), &before) != 0 || before.st_size != sameSize.size())
        return false;
    if (!putFileBytes(path, sameSize))
        return false;
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}
