#include "vault/VaultManager.h"

#include "platform/Resources.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Copies the folder `from` to the new folder `to`: folders and regular files
// only, hidden ones included.
bool copyFolder(const QString &from, const QString &to)
{
    if (!QDir().mkdir(to))
        return false;
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isSymLink())
            continue;
        if (entry.isDir()) {
            if (!copyFolder(entry.filePath(), target))
                return false;
        } else if (entry.isFile()) {
            if (!QFile::copy(entry.filePath(), target))
                return false;
        }
    }
    return true;
}

// Removes what is at `path`: a link as a link (never what it points to), a
// folder with everything in it (links inside are removed, not followed).
bool removeItem(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir())
        return QFile::remove(path);
    return QDir(path).removeRecursively();
}

} // namespace

QString VaultManager::exampleVaultSource() const
{
    return m_exampleSource.isEmpty() ? Resources::directory(QStringLiteral("ExampleVault")) : m_exampleSource;
}

QString VaultManager::exampleVaultDataLocation() const
{
    return m_exampleDataLocation.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                           : m_exampleDataLocation;
}

QString VaultManager::exampleVaultDestination() const
{
    const QString data = exampleVaultDataLocation();
    // Only an absolute place under a real data folder is ever written or
    // deleted: an empty location would put it in (or delete it from) the
    // working folder.
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        return {};
    return QDir::cleanPath(data) + QLatin1Char('/') + exampleVaultFolderName;
}

void VaultManager::setExampleVaultLocations(const QString &source, const QString &dataLocation)
{
    m_exampleSource = source;
    m_exampleDataLocation = dataLocation;
}

void VaultManager::stripDownloadAttributes(const QUrl &folder)
{
    QDirIterator walk(folder.toLocalFile(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        walk.next();
        const QFileInfo info = walk.fileInfo();
        if (info.fileName() == QLatin1String(".DS_Store") && !info.isDir())
            QFile::remove(info.filePath());
    }
}

void VaultManager::openExampleVault(const QString &destination)
{
    const QUrl url = QUrl::fromLocalFile(destination);
    setVault(url);
    scan();
    startWatching(url);
}

void VaultManager::rememberExampleVault(const QString &destination)
{
    if (const std::optional<QByteArray> bookmark = makeBookmark(QUrl::fromLocalFile(destination))) {
        m_defaults->setValue(bookmarkKey, *bookmark);
        addHistoryEntry(exampleVaultFolderName, *bookmark);
    }
}

void VaultManager::installExampleVault()
{
    const QString source = exampleVaultSource();
    const QString destination = exampleVaultDestination();
    if (source.isEmpty() || !QFileInfo(source).isDir() || destination.isEmpty())
        return;
    const QFileInfo existing(destination);
    if (!existing.exists() && !existing.isSymLink()) {
        if (!QDir().mkpath(exampleVaultDataLocation()) || !copyFolder(source, destination))
            return;
        stripDownloadAttributes(QUrl::fromLocalFile(destination));
        collapseExampleFolders();
    }
    if (m_defaults->contains(bookmarkKey)) {
        // The user has a vault already: the example is only offered in the recent vaults.
        if (const std::optional<QByteArray> bookmark = makeBookmark(QUrl::fromLocalFile(destination)))
            addHistoryEntry(exampleVaultFolderName, *bookmark);
        return;
    }
    openExampleVault(destination);
    rememberExampleVault(destination);
}

void VaultManager::restoreExampleVault()
{
    const QString source = exampleVaultSource();
    const QString destination = exampleVaultDestination();
    if (source.isEmpty() || !QFileInfo(source).isDir() || destination.isEmpty())
        return;
    const QFileInfo existing(destination);
    if ((existing.exists() || existing.isSymLink()) && !removeItem(destination))
        return;
    if (!QDir().mkpath(exampleVaultDataLocation()) || !copyFolder(source, destination))
        return;
    stripDownloadAttributes(QUrl::fromLocalFile(destination));
    if (isVaultOpen())
        closeVault();
    openExampleVault(destination);
    rememberExampleVault(destination);
}
