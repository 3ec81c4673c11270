#include "vault/VaultManager.h"

#include "platform/PathSafety.h"
#include "platform/TextTrim.h"

#include <QDirIterator>
#include <QFileInfo>

namespace {

bool equalIgnoringCase(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

bool fileExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

// The URL when its file lies inside the vault folder, else none.
std::optional<QUrl> insideVault(const QUrl &vaultURL, const QUrl &url)
{
    if (canonicalInside(vaultURL.toLocalFile(), url.toLocalFile()).isEmpty())
        return std::nullopt;
    return url;
}

// The first file of `candidates` (indices in file order) inside the vault.
std::optional<QUrl> firstInside(const QUrl &vaultURL, const VaultIndex &index,
                                const QHash<QString, QList<int>> &lookup, const QString &key)
{
    const auto found = lookup.constFind(key.toCaseFolded());
    if (found == lookup.constEnd())
        return std::nullopt;
    // A listed file may still be a symbolic link that points out of the vault:
    // every hit goes through the containment check, and one that leaves the
    // vault counts as absent.
    for (int i : *found) {
        if (auto url = insideVault(vaultURL, index.files.at(i).url))
            return url;
    }
    return std::nullopt;
}

// The first item below the vault whose name equals `name` ignoring case.
// Hidden items are skipped and links to folders are not followed, so the walk
// stays inside the vault; a linked file is checked like every other hit.
std::optional<QUrl> walkForName(const QUrl &vaultURL, const QString &name)
{
    QDirIterator walk(vaultURL.toLocalFile(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        walk.next();
        const QFileInfo info = walk.fileInfo();
        if (!equalIgnoringCase(info.fileName(), name))
            continue;
        if (auto found = insideVault(vaultURL, QUrl::fromLocalFile(info.filePath())))
            return found;
    }
    return std::nullopt;
}

} // namespace

VaultManager::Snapshot VaultManager::snapshot() const
{
    QReadLocker lock(&m_lock);
    return {m_vaultURL, m_index};
}

std::optional<QUrl> VaultManager::resolveWikilink(const QString &target) const
{
    return resolveWikilink(snapshot(), target);
}

std::optional<QUrl> VaultManager::resolveWikilink(const Snapshot &vault, const QString &target)
{
    if (vault.vaultURL.isEmpty())
        return std::nullopt;
    QString t = trimSpacesAndTabs(target);
    if (t.endsWith(QLatin1String(".md")))
        t.chop(3);
    const qsizetype hash = t.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        t.truncate(hash);

    if (auto found = firstInside(vault.vaultURL, *vault.index, vault.index->filesByName, t))
        return found;
    if (auto found = firstInside(vault.vaultURL, *vault.index, vault.index->filesByPath, t + QLatin1String(".md")))
        return found;
    if (t.isEmpty())
        return std::nullopt;
    const QString location = vault.vaultURL.toLocalFile() + QLatin1Char('/') + t;
    if (!QFileInfo::exists(location))
        return std::nullopt;
    for (const QString &candidate : {location + QLatin1Char('/') + t + QLatin1String(".md"),
                                     location + QLatin1String("/index.md")}) {
        if (!fileExists(candidate))
            continue;
        if (auto found = insideVault(vault.vaultURL, QUrl::fromLocalFile(candidate)))
            return found;
    }
    return std::nullopt;
}

std::optional<QUrl> VaultManager::resolveEmbed(const QString &name) const
{
    const Snapshot vault = snapshot();
    if (vault.vaultURL.isEmpty())
        return std::nullopt;
    const QString n = trimSpacesAndTabs(name);
    if (auto note = resolveWikilink(vault, n))
        return note;

    const QString root = vault.vaultURL.toLocalFile();
    if (n.contains(QLatin1Char('/'))) {
        const QString location = root + QLatin1Char('/') + n;
        if (QFileInfo::exists(location)) {
            if (auto found = insideVault(vault.vaultURL, QUrl::fromLocalFile(location)))
                return found;
        }
    }

    const qsizetype slash = n.lastIndexOf(QLatin1Char('/'));
    const QString lastComponent = slash >= 0 ? n.mid(slash + 1) : n;
    if (lastComponent.isEmpty())
        return std::nullopt;
    // The renderer asks again after every key: a name only a walk can answer is
    // walked for once per applied scan of this vault.
    const QString key = vault.index->rootPath + QLatin1Char('\n') + lastComponent.toCaseFolded();
    {
        QMutexLocker lock(&m_embedWalkLock);
        const auto cached = m_embedWalks.constFind(key);
        if (cached != m_embedWalks.constEnd())
            return *cached;
    }
    std::optional<QUrl> found = walkForName(vault.vaultURL, lastComponent);
    QMutexLocker lock(&m_embedWalkLock);
    // A scan applied during the walk cleared the cache: keep the answer only
    // while it still belongs to the current index.
    if (snapshot().index == vault.index)
        m_embedWalks.insert(key, found);
    return found;
}
