#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One embedded piece of a note.
struct VaultChunk
{
    QUuid id;
    QString fileRelativePath;
    qint64 byteOffset = 0;
    qint64 byteLength = 0;
    QString text;
    QList<float> vector;
    QDateTime modifiedAt;
    QString language = QStringLiteral("en");

    bool operator==(const VaultChunk &) const = default;
};

// The stored semantic index of a vault.
struct VaultEmbeddingIndex
{
    static constexpr int CurrentVersion = 1;

    int version = CurrentVersion;
    QString modelIdentifier;
    int dimension = 0;
    QList<VaultChunk> chunks;
    // Relative path -> the file's modification date when it was last embedded.
    QHash<QString, QDateTime> fileMTimes;

    bool operator==(const VaultEmbeddingIndex &) const = default;
};

// The index file ".vault.embeddings.json" in the vault's root folder: compact
// JSON, dates as seconds since 2001-01-01 UTC. Our own strict streaming reader
// and writer: the file of a large vault runs to tens of megabytes, which a
// generic JSON document model reads and writes far too slowly. Dates are kept
// to the millisecond both ways, so a note that did not change never looks newer
// than its stored date.
namespace VaultEmbeddingIndexFile {

QString fileName();
QString pathIn(const QString &vaultFolder);

// None when a vector holds a value JSON cannot represent (not a number, infinity).
std::optional<QByteArray> encode(const VaultEmbeddingIndex &index);
// None unless the bytes are one well-formed index object of version 1 with
// every key of the right type.
std::optional<VaultEmbeddingIndex> decode(QByteArrayView bytes);

struct Loaded
{
    VaultEmbeddingIndex index;
    QDateTime fileDate;
};
// The largest index a vault of `noteCount` notes is read from: 64 KB a note,
// at least 64 MB.
qint64 sizeLimit(int noteCount);
// None when there is no index file, it is not a regular file (a link is not
// followed), it is larger than `maxBytes` (its size then goes to
// `refusedSize`), or it cannot be read or decoded.
std::optional<Loaded> load(const QString &vaultFolder, qint64 maxBytes = sizeLimit(0),
                           qint64 *refusedSize = nullptr);
// Writes atomically: a new file replaces the old one (or a link in its place)
// in one step, so a reader never sees half a file and the old file stays when
// anything fails. False when nothing was written. Leftovers of interrupted
// saves are removed after a successful one.
bool save(const VaultEmbeddingIndex &index, const QString &vaultFolder);
// Removes what saves killed at the rename left (files with the program's
// marker only). Not while a save may run: it would take that save's file.
void removeLeftovers(const QString &vaultFolder);
void remove(const QString &vaultFolder);

} // namespace VaultEmbeddingIndexFile
