#pragma once

#include "vault/embeddings/VaultEmbeddingIndex.h"

#include <QThreadPool>

#include <atomic>
#include <memory>

// Writes index files one after another on a thread of its own, so a large
// index never stalls the interface and two writes never race for the file.
// Thread-safe.
class VaultEmbeddingIndexSaver
{
public:
    VaultEmbeddingIndexSaver();
    ~VaultEmbeddingIndexSaver();

    // The generation a write must carry to happen; `remove` ends it, so writes
    // queued before a deletion (a checkpoint of a build that was running) do
    // not bring the file back.
    quint64 generation() const { return m_generation.load(); }

    void save(std::shared_ptr<const VaultEmbeddingIndex> index, const QString &vaultFolder, quint64 generation);
    // A checkpoint: skipped while any write is queued or running, or else a big
    // build spends its time rewriting the whole file again and again.
    void saveUnlessBusy(std::shared_ptr<const VaultEmbeddingIndex> index, const QString &vaultFolder,
                        quint64 generation);
    void remove(const QString &vaultFolder);
    // Removes leftovers of killed saves, in turn with the writes.
    void removeLeftovers(const QString &vaultFolder);
    void waitForDone();

private:
    QThreadPool m_pool;
    std::atomic<int> m_pending{0};
    std::atomic<quint64> m_generation{0};
};
