#pragma once

#include "vault/VaultFile.h"
#include "vault/embeddings/VaultEmbeddingsService.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The sidebar's search by meaning: when it asks the embeddings index, what
// it shows under the search results, and which note a found chunk opens.
namespace RelatedIdeas {

inline constexpr int minimumQueryLength = 3; // user-perceived characters, trimmed
inline constexpr int debounceMs = 250;
inline constexpr int resultLimit = 5;
inline constexpr float minimumScore = 0.3f;

// The query without white space and line breaks at either end.
QString trimmedQuery(const QString &searchText);
bool isLongEnough(const QString &searchText);

enum class Content { nothing, hint, block };
// What goes under the results: the hint to build the index while the
// service is idle or lacks its model; the chunks while it is ready and has
// found some; nothing otherwise, older chunks included.
Content sectionContent(const QString &searchText, VaultEmbeddingsService::Status::Kind status, bool hasChunks);

// "Plan" for "projects/Plan.md"; only a lower-case ".md" is dropped.
QString displayName(const QString &fileRelativePath);
// The chunk's text on one line: line feeds as spaces, spaces and tabs trimmed.
QString previewText(const QString &chunkText);

// The vault file a chunk names: the one whose path is exactly the vault
// folder joined with the chunk's relative path. The index file may come from
// elsewhere (a synced folder), so its paths open nothing by themselves.
std::optional<VaultFile> fileForChunk(const QUrl &vaultURL, const QList<VaultFile> &files,
                                      const QString &fileRelativePath);

} // namespace RelatedIdeas
