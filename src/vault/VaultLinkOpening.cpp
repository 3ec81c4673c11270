/*
 * Resolves an in-app vault link in two steps: relativePathOf checks the URL and takes out its
 * path, then findVaultFile looks that path up in the list it is given. Either step can answer
 * nothing.
 */
#include "vault/VaultLinkOpening.h"

#include "vault/VaultDocumentTypes.h"

#include <array>
#include <functional>

namespace VaultLinkOpening {

std::optional<QString> relativePathOf(const QUrl &url)
{
    if (!url.isValid() || url.scheme() != QLatin1String(scheme)
        || url.host() != QLatin1String(host))
        return std::nullopt;
    const QString path = url.path(QUrl::FullyDecoded);
    // Listed paths have no leading slash, so "/notes/A.md" becomes "notes/A.md".
    return path.startsWith(u'/') ? path.mid(1) : path;
}

std::optional<VaultFile> findVaultFile(const QList<VaultFile> &files, const QString &relativePath)
{
    const QString &p = relativePath;
    const QString n = p.endsWith(QStringLiteral(".md")) ? p : p + QStringLiteral(".md");
    const QString nLower = n.toLower();
    const QString nNameLower = n.mid(n.lastIndexOf(u'/') + 1).toLower();
    const std::array<std::function<bool(const QString &)>, 4> passes{
        [&](const QString &path) { return path == n; },
        [&](const QString &path) { return path == p; },
        [&](const QString &path) { return path.toLower() == nLower; },
        [&](const QString &path) { return path.mid(path.lastIndexOf(u'/') + 1).toLower() == nNameLower; },
    };
    for (const auto &matches : passes) {
        for (const VaultFile &file : files) {
            // The first match settles the search: if that file does not open as a document, the
            // result is empty and no later file or pass is tried.
            if (matches(file.relativePath))
                return VaultDocumentTypes::opensAsDocument(file.ext) ? std::optional(file) : std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace VaultLinkOpening
