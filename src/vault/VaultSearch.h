#pragma once

#include "vault/VaultFile.h"

#include <QList>
#include <QString>

#include <atomic>
#include <optional>

struct VaultIndex;

// One hit of the sidebar's search: the file and, when its text contains the
// query, an excerpt of the line around the first occurrence.
struct VaultSearchResult
{
    VaultFile file;
    std::optional<QString> snippet;

    bool operator==(const VaultSearchResult &) const = default;
};

namespace VaultSearch {

// The extensions whose text is searched (and kept by the scan for it).
bool isContentSearchExtension(const QString &ext);

// The excerpt around text[matchStart, matchEnd): at most 30 user-perceived
// characters on each side, never past a line break, spaces and tabs trimmed,
// with "…" where the line goes on beyond the cut.
QString makeSnippet(QStringView text, qsizetype matchStart, qsizetype matchEnd);

// The files whose name, relative path or tags contain `query` (already
// lowercased), then the notes that contain it only in their text, each group
// in file order. Texts are the ones the scan kept. Safe on any thread over an
// index that is never changed; stops early (returning what it has) once
// `cancelled` turns true.
QList<VaultSearchResult> search(const VaultIndex &index, const QString &query,
                                const std::atomic<bool> *cancelled = nullptr);

} // namespace VaultSearch
