#pragma once

#include "vault/VaultFile.h"
#include "vault/embeddings/EmbeddingModel.h"
#include "vault/embeddings/VaultEmbeddingIndex.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// The worker side of an index build: picks the notes that need embedding, then
// reads, cuts and embeds them in parallel while keeping file and piece order.
// Runs on a worker thread; talks to its owner only through the job's atomics
// and the callbacks.
namespace VaultEmbeddingsBuild {

struct SkippedFile
{
    QString path;
    QString reason;

    bool operator==(const SkippedFile &) const = default;
};

// Shared between the owner and the worker.
struct Job
{
    std::atomic<bool> cancelled{false};
    std::atomic<int> processed{0};
};

struct Input
{
    QString vaultFolder;
    QList<VaultFile> files;
    bool fullRebuild = false;
    std::shared_ptr<const VaultEmbeddingIndex> index; // none: nothing loaded
    std::shared_ptr<const EmbeddingModel> model;
};

struct Callbacks
{
    std::function<void(int total)> started;
    // Every 100 processed files, the index so far.
    std::function<void(std::shared_ptr<const VaultEmbeddingIndex>)> checkpoint;
};

struct Outcome
{
    // False when no file needed work: `index` then holds only the kept chunks
    // and dates, to be counted, not stored.
    bool didWork = false;
    VaultEmbeddingIndex index;
    QList<SkippedFile> skipped;
};

constexpr int CheckpointInterval = 100;

bool isIndexedExtension(const QString &ext);
// True when the file must be embedded again (it changed, or has no stored
// date); its chunks are then removed from `chunks`.
bool fileNeedsUpdate(const VaultFile &file, const QHash<QString, QDateTime> &storedDates, QList<VaultChunk> &chunks);
// The file's modification date to the millisecond, or none.
std::optional<QDateTime> modificationDate(const QString &path);

// None when the job was cancelled.
std::optional<Outcome> run(const Input &input, Job &job, const Callbacks &callbacks);

} // namespace VaultEmbeddingsBuild
