#include "app/FileMove.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTemporaryFile>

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

    // Another file system: a complete copy under a temporary name beside the
    // target, then swapped in, and only then the source goes.
    QFile in(source.absoluteFilePath());
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    QTemporaryFile out(target.absolutePath() + QStringLiteral("/.tallowpress-move-XXXXXX"));
    if (!out.open())
        return out.errorString();
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError || out.write(bytes) != bytes.size() || !out.flush())
        return out.errorString();
    out.setPermissions(in.permissions());
    if (std::rename(QFile::encodeName(out.fileName()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData())
        != 0)
        return QObject::tr("The file could not be written to “%1”.").arg(target.absolutePath());
    out.setAutoRemove(false);
    in.close();
    if (!QFile::remove(source.absoluteFilePath()))
        return QObject::tr("The copy was made, but the original could not be removed.");
    return {};
}
