#pragma once

#include "vault/VaultFile.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// Which vault file an in-app link "tallowpress://vault/<path>" names (the links
// AI answers get for the notes they name), as plain functions of the URL and
// the vault's file list. A link only ever names a
// file of that list: its path is compared with listed relative paths, never
// joined to a folder, so "../" leads nowhere.
namespace VaultLinkOpening {

// The in-app link's scheme and host.
inline constexpr auto scheme = "tallowpress";
inline constexpr auto host = "vault";

// The link's relative path (decoded once), or nothing when the URL is not an
// in-app vault link.
std::optional<QString> relativePathOf(const QUrl &url);

// The file a relative path P names, by the first of four passes that finds
// one (first in list order within a pass), with N = P, or P + ".md" when P does
// not end in ".md": relativePath == N; == P; == N ignoring case; last path
// component == N's ignoring case. Only a file that opens as a document of
// this program counts.
std::optional<VaultFile> findVaultFile(const QList<VaultFile> &files, const QString &relativePath);

} // namespace VaultLinkOpening
