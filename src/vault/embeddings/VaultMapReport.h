#pragma once

#include "vault/embeddings/VaultEmbeddingIndex.h"
#include "vault/embeddings/VaultEmbeddingsBuild.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

// The vault map: what the embeddings index holds, as one Markdown text —
// which notes were embedded into how many chunks, how each chunk begins, and
// which files were skipped and why. It only formats what it is given; its one
// look at the disk is the index file's size.
namespace VaultMapReport {

// At most this many chunk rows; the file that reaches it is still written whole.
inline constexpr int chunkRowCap = 5000;

struct Input
{
    QString modelIdentifier;
    int dimension = 0;
    QList<VaultChunk> chunks;
    QString vaultFolder;
    QList<VaultEmbeddingsBuild::SkippedFile> skippedFiles;
    double buildDurationSeconds = 0;
    QDateTime generatedAt;
    // The moment ages are measured from; the current time when left empty.
    QDateTime now;
};

QString vaultMapMarkdown(const Input &input);

// The chunks of each file, keyed by relative path, each list in stored order.
QMap<QString, QList<VaultChunk>> groupChunksByFile(const QList<VaultChunk> &chunks);
QString languageScriptLabel(const QString &code);
// "just now" below a minute (also for dates in the future), then whole
// minutes, hours or days.
QString relativeAgeText(qint64 seconds);
// The age in whole seconds from `modifiedAt` to `now`, bounded so a corrupt
// date far from the present gives the largest or smallest value instead of
// overflowing; an invalid date counts as now.
qint64 ageInSeconds(const QDateTime &modifiedAt, const QDateTime &now);

} // namespace VaultMapReport
