#pragma once

#include "vault/embeddings/VaultEmbeddingIndex.h"

#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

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
    // A checkpoint: while a write is queued or running it waits, replacing any
    // older checkpoint still waiting, so a big build does not spend its time
    // rewriting the whole file again and again, and its newest checkpoint
    // still reaches the disk (a build cancelled next keeps it).
    void saveUnlessBusy(std::shared_ptr<const VaultEmbeddingIndex> index, const QString &vaultFolder,
                        quint64 generation);
    void remove(const QString &vaultFolder);
    // Removes leftovers of killed saves, in turn with the writes.
    void removeLeftovers(const QString &vaultFolder);
    void waitForDone();

private:
    struct Checkpoint
    {
        std::shared_ptr<const VaultEmbeddingIndex> index;
        QString vaultFolder;
        quint64 generation = 0;
    };
    // Runs a job on the writer's thread; when none is left, the waiting
    // checkpoint is written.
    void start(std::function<void()> job);

    QThreadPool m_pool;
    std::mutex m_mutex;
    int m_pending = 0; // under m_mutex
    std::optional<Checkpoint> m_waitingCheckpoint; // under m_mutex
    std::atomic<quint64> m_generation{0};
};
