#include "platform/PathSafety.h"

#include <QFileInfo>

QString canonicalInside(const QString &root, const QString &path)
{
    if (root.isEmpty() || path.isEmpty())
        return {};
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    if (canonicalRoot.isEmpty() || canonicalPath.isEmpty())
        return {};
    if (canonicalPath == canonicalRoot)
        return canonicalPath;
    const QString rootWithSlash =
        canonicalRoot.endsWith(QLatin1Char('/')) ? canonicalRoot : canonicalRoot + QLatin1Char('/');
    return canonicalPath.startsWith(rootWithSlash) ? canonicalPath : QString();
}
