/*
 * Saves a page's HTML under a fresh random name in a folder of its own, where a browser can open
 * it by path.
 */
#include "preview/BrowserPage.h"

#include <QDir>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUuid>

namespace BrowserPage {

QString newFileName()
{
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return QStringLiteral("tallowpress_preview_") + uuid.left(8) + QStringLiteral(".html");
}

QString write(const QString &page)
{
    const QString fileName = newFileName();
    // QTemporaryDir creates its folder readable by the owner only.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tallowpress_preview_XXXXXX"));
    if (!folder.isValid())
        return QDir(QDir::tempPath()).filePath(fileName);
    folder.setAutoRemove(false);

    const QString path = folder.filePath(fileName);
    // QSaveFile writes to a temporary file and renames it on commit, so `path` never names a
    // half-written page.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(page.toUtf8());
        file.commit();
    }
    return path;
}

} // namespace BrowserPage
