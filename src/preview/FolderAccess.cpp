/*
 * Records which folder the user chose for a document's images and checks whether a folder can be
 * read. Paths become settings keys through `bookmarkKey`, which both the storing and the looking
 * up use, so the two agree on the spelling of a path. The stored value is a plain path and plays
 * no part in `isAccessible`, which asks the file system.
 */
#include "preview/FolderAccess.h"

#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString withoutTrailingSlash(QString path)
{
    // The size test keeps the root folder "/" from becoming an empty path.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

} // namespace

namespace FolderAccess {

QString bookmarkKey(const QString &folderPath)
{
    const QByteArray encoded = withoutTrailingSlash(folderPath).toUtf8().toBase64(QByteArray::Base64UrlEncoding);
    return QStringLiteral("folderBookmark_") + QString::fromLatin1(encoded);
}

QString documentFolder(const QUrl &documentFileURL)
{
    if (documentFileURL.isEmpty())
        return {};
    return QFileInfo(documentFileURL.toLocalFile()).absolutePath();
}

std::optional<QByteArray> storedBookmark(UserDefaults &store, const QString &folderPath)
{
    const QVariant value = store.value(bookmarkKey(folderPath));
    if (!value.isValid())
        return std::nullopt;
    const QByteArray data = value.toByteArray();
    if (data.isEmpty())
        return std::nullopt;
    return data;
}

void storeBookmark(UserDefaults &store, const QString &grantedFolder, const QString &documentFolder)
{
    // Lookup tries one exact folder and no parents. Granting "/pics/" for a document in
    // "/pics/trip" therefore writes "/pics" under both keys.
    const QByteArray bookmark = withoutTrailingSlash(grantedFolder).toUtf8();
    store.setValue(bookmarkKey(grantedFolder), bookmark);
    if (!documentFolder.isEmpty())
        store.setValue(bookmarkKey(documentFolder), bookmark);
}

QString panelTitle()
{
    return QStringLiteral("Grant Folder Access for Images");
}

QString panelMessage()
{
    return QStringLiteral("Select the folder containing your images. Choose a parent folder if images are in "
                          "multiple locations.");
}

QString panelPrompt()
{
    return QStringLiteral("Grant Access");
}

bool isAccessible(const QString &folderPath)
{
    const QFileInfo info(folderPath);
    return info.isDir() && info.isReadable() && info.isExecutable();
}

} // namespace FolderAccess
