/*
 * Finds the guide among the resources and recognises it by file identity or by shown name.
 */
#include "window/UserGuide.h"

#include "platform/Resources.h"

#include <QFileInfo>

QString UserGuide::path()
{
    return Resources::path(QStringLiteral("tallowPress Guide"), QStringLiteral("md"), QStringLiteral("ExampleVault"));
}

bool UserGuide::isUserGuide(const QString &path)
{
    const QString guide = UserGuide::path();
    if (guide.isEmpty() || path.isEmpty())
        return false;
    // The canonical path is empty for a file that doesn't exist, so without the empty test two
    // missing files would count as equal.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(guide).canonicalFilePath();
}

bool UserGuide::isShownAsUserGuide(const QString &path, const QString &shownName)
{
    return shownName == UserGuide::displayName || isUserGuide(path);
}
