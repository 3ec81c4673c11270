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
    return isSameOrBelow(canonicalRoot, canonicalPath) ? canonicalPath : QString();
}

namespace {
QString withoutTrailingSlash(const QString &path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed;
}
} // namespace

bool isSameOrBelow(const QString &root, const QString &path)
{
    if (root.isEmpty() || path.isEmpty())
        return false;
    const QString cleanRoot = withoutTrailingSlash(root);
    const QString cleanPath = withoutTrailingSlash(path);
    if (cleanPath == cleanRoot)
        return true;
    const QString rootWithSlash =
        cleanRoot.endsWith(QLatin1Char('/')) ? cleanRoot : cleanRoot + QLatin1Char('/');
    return cleanPath.startsWith(rootWithSlash);
}
