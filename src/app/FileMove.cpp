#include "app/FileMove.h"

#include "platform/AtomicFileWrite.h"
#include "platform/PathSafety.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>

#include <cstdio>

QString moveFile(const QString &from, const QString &to)
{
    const QFileInfo source(from);
    const QFileInfo target(to);
    if (!source.isFile())
        return QObject::tr("The file no longer exists.");
    if (source.absoluteFilePath() == target.absoluteFilePath())
        return {};
    if (!target.absoluteDir().exists())
        return QObject::tr("The folder “%1” doesn’t exist.").arg(target.absolutePath());

    // rename(2) replaces an existing target in one step on the same file system.
    if (std::rename(QFile::encodeName(source.absoluteFilePath()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData())
        == 0)
        return {};

    // Another file system: a complete copy under a marked temporary name
    // beside the target, swapped in whole, and only then the source goes.
    struct stat info = {};
    const std::optional<QByteArray> bytes = readRegularFile(source.absoluteFilePath(), true, &info);
    if (!bytes)
        return QObject::tr("The file could not be read.");
    const AtomicFileWrite::Options options{.permissions = info.st_mode & 07777};
    if (const int error = AtomicFileWrite::write(target.absoluteFilePath(), *bytes, options))
        return AtomicFileWrite::failureText(error, target.fileName());
    if (!QFile::remove(source.absoluteFilePath()))
        return QObject::tr("The copy was made, but the original could not be removed.");
    return {};
}
