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

} // namespace

VaultManager::Snapshot VaultManager::snapshot() const
{
    QReadLocker lock(&m_lock);
    return {m_vaultURL, m_vaultFiles};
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

    // A listed file may still be a symbolic link that points out of the vault:
    // every hit goes through the containment check, and one that leaves the vault
    // counts as absent.
    for (const VaultFile &file : vault.files) {
        if (!equalIgnoringCase(file.name, t))
            continue;
        if (auto found = insideVault(vault.vaultURL, file.url))
            return found;
    }
    const QString withSuffix = t + QLatin1String(".md");
    for (const VaultFile &file : vault.files) {
        if (!equalIgnoringCase(file.relativePath, withSuffix))
            continue;
        if (auto found = insideVault(vault.vaultURL, file.url))
            return found;
    }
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
    // Hidden items are skipped and links to folders are not followed, so the walk
    // stays inside the vault; a linked file is checked like every other hit.
    QDirIterator walk(root, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        walk.next();
        const QFileInfo info = walk.fileInfo();
        if (!equalIgnoringCase(info.fileName(), lastComponent))
            continue;
        if (auto found = insideVault(vault.vaultURL, QUrl::fromLocalFile(info.filePath())))
            return found;
    }
    return std::nullopt;
}
