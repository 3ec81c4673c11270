/*
 * Locates run-time files under a single resource root. root() takes the first existing folder from
 * searchRoots(), path() and directory() build on root(), and read() builds on path(). Nothing is
 * cached, so a changed override or environment takes effect on the next call. Lookups that fail
 * give an empty result.
 */
#include "platform/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
QString &rootOverride()
{
    static QString value;
    return value;
}
} // namespace

namespace Resources {

QStringList searchRoots()
{
    // An override replaces the whole list, the environment variable included; setting an empty one
    // brings the normal search back.
    if (!rootOverride().isEmpty())
        return {rootOverride()};
    QStringList roots;
    const QString fromEnvironment = qEnvironmentVariable("TALLOWPRESS_RESOURCES");
    if (!fromEnvironment.isEmpty())
        roots << fromEnvironment;
    const QString appDir = QCoreApplication::applicationDirPath();
    roots << appDir + QStringLiteral("/resources")
          << appDir + QStringLiteral("/../resources")
          << appDir + QStringLiteral("/../share/tallowpress/resources");
    return roots;
}

QString root()
{
    for (const QString &candidate : searchRoots()) {
        // The canonical path has ".." and symbolic links resolved, so callers see the real folder
        // instead of "<app>/../resources".
        if (QFileInfo(candidate).isDir())
            return QDir(candidate).canonicalPath();
    }
    return {};
}

QString path(const QString &name, const QString &extension, const QString &subfolder)
{
    const QString base = root();
    if (base.isEmpty())
        return {};
    const QString fileName = extension.isEmpty() ? name : name + QLatin1Char('.') + extension;
    if (!subfolder.isEmpty()) {
        const QString inFolder = base + QLatin1Char('/') + subfolder + QLatin1Char('/') + fileName;
        if (QFileInfo(inFolder).isFile())
            return inFolder;
    }
    const QString atRoot = base + QLatin1Char('/') + fileName;
    return QFileInfo(atRoot).isFile() ? atRoot : QString();
}

QString directory(const QString &relativePath)
{
    const QString base = root();
    if (base.isEmpty())
        return {};
    const QString candidate = base + QLatin1Char('/') + relativePath;
    return QFileInfo(candidate).isDir() ? candidate : QString();
}

QByteArray read(const QString &name, const QString &extension, const QString &subfolder)
{
    QFile file(path(name, extension, subfolder));
    // path() gives an empty string for a missing file, which ends up here as an empty file name.
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void setRootOverride(const QString &root)
{
    rootOverride() = root;
}

} // namespace Resources
