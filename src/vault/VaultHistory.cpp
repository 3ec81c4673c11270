/*
 * Turns vault folders into bookmarks and back, and keeps the list of recent vaults in the user
 * defaults. A bookmark is the folder's canonical path in UTF-8; the list is a JSON array of names
 * with base64 bookmarks, newest first. Adding and removing both read the whole list, change it and
 * write it back.
 */
#include "vault/VaultManager.h"

#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

std::optional<QByteArray> VaultManager::makeBookmark(const QUrl &folder)
{
    if (!folder.isLocalFile())
        return std::nullopt;
    // Resolves symbolic links and "..", so different routes to a folder give one bookmark; empty
    // when the folder does not exist.
    const QString canonical = QFileInfo(folder.toLocalFile()).canonicalFilePath();
    if (canonical.isEmpty())
        return std::nullopt;
    return canonical.toUtf8();
}

std::optional<QUrl> VaultManager::resolveBookmark(const QByteArray &bookmark)
{
    const QString path = QString::fromUtf8(bookmark);
    // The folder may have gone since the bookmark was made, so it is checked again here; a
    // relative path would depend on the working folder.
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || !QFileInfo(path).isDir())
        return std::nullopt;
    return QUrl::fromLocalFile(QDir::cleanPath(path));
}

bool VaultManager::canAccess(const QUrl &folder)
{
    if (!folder.isLocalFile() || folder.toLocalFile().isEmpty())
        return false;
    const QFileInfo info(folder.toLocalFile());
    // Reading allows the folder to be listed, execute permission allows what is inside to be
    // reached; a vault needs both.
    return info.isDir() && info.isReadable() && info.isExecutable();
}

QList<VaultManager::VaultHistoryEntry> VaultManager::vaultHistory() const
{
    QList<VaultHistoryEntry> history;
    const QByteArray data = m_defaults->value(historyKey).toByteArray();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Data that is empty or not a JSON array gives an empty history.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return history;
    for (const QJsonValue &value : document.array()) {
        const QJsonObject object = value.toObject();
        const QJsonValue name = object.value(QLatin1String("name"));
        const QJsonValue bookmark = object.value(QLatin1String("bookmark"));
        // One entry that does not decode makes the whole history unreadable, as
        // a strict decoder would.
        if (!name.isString() || !bookmark.isString())
            return {};
        // With this option a stray character fails the decoding instead of being skipped, which
        // would yield a different path.
        const auto decoded = QByteArray::fromBase64Encoding(bookmark.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return {};
        history.append({name.toString(), *decoded});
    }
    return history;
}

void VaultManager::storeHistory(const QList<VaultHistoryEntry> &history)
{
    QJsonArray array;
    for (const VaultHistoryEntry &entry : history) {
        array.append(QJsonObject{{QStringLiteral("name"), entry.name},
                                 {QStringLiteral("bookmark"), QString::fromLatin1(entry.bookmark.toBase64())}});
    }
    m_defaults->setValue(historyKey, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

void VaultManager::addHistoryEntry(const QString &name, const QByteArray &bookmark)
{
    QList<VaultHistoryEntry> history = vaultHistory();
    // The name is the key: adding B to A, B, C gives B, A, C, and a different folder of the same
    // name replaces the earlier one.
    history.removeIf([&name](const VaultHistoryEntry &entry) { return entry.name == name; });
    history.prepend({name, bookmark});
    // New entries go in front, so the cut drops the oldest.
    if (history.size() > maxHistoryEntries)
        history.resize(maxHistoryEntries);
    storeHistory(history);
}

void VaultManager::removeHistoryEntry(const QString &name)
{
    QList<VaultHistoryEntry> history = vaultHistory();
    history.removeIf([&name](const VaultHistoryEntry &entry) { return entry.name == name; });
    storeHistory(history);
}
