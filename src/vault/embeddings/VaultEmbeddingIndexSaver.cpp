/*
 * Queues index file writes and deletions on a pool of one thread, with m_pending counting the jobs
 * queued or running. A save goes through start to a job that writes only if its generation still
 * holds, and the last job to finish hands the waiting checkpoint back to save.
 */
#include "vault/embeddings/VaultEmbeddingIndexSaver.h"

VaultEmbeddingIndexSaver::VaultEmbeddingIndexSaver()
{
    m_pool.setMaxThreadCount(1);
}

VaultEmbeddingIndexSaver::~VaultEmbeddingIndexSaver()
{
    m_pool.waitForDone();
}

void VaultEmbeddingIndexSaver::start(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        ++m_pending;
    }
    m_pool.start([this, job = std::move(job)] {
        job();
        std::optional<Checkpoint> next;
        {
            std::lock_guard lock(m_mutex);
            // With two jobs pending, the first to end brings the count to 1 and leaves the
            // checkpoint waiting; the second brings it to 0 and takes it.
            if (--m_pending == 0)
                next = std::exchange(m_waitingCheckpoint, std::nullopt);
        }
        if (next)
            save(std::move(next->index), next->vaultFolder, next->generation);
    });
}

void VaultEmbeddingIndexSaver::save(std::shared_ptr<const VaultEmbeddingIndex> index, const QString &vaultFolder,
                                    quint64 generation)
{
    // A whole index written now is newer than any checkpoint still waiting.
    {
        std::lock_guard lock(m_mutex);
        m_waitingCheckpoint.reset();
    }
    start([this, index = std::move(index), vaultFolder, generation] {
        // Failures are not reported: the index in memory stays current and the
        // next save tries again.
        if (generation == m_generation.load())
            VaultEmbeddingIndexFile::save(*index, vaultFolder);
    });
}

void VaultEmbeddingIndexSaver::saveUnlessBusy(std::shared_ptr<const VaultEmbeddingIndex> index,
                                              const QString &vaultFolder, quint64 generation)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_pending > 0) {
            m_waitingCheckpoint = Checkpoint{std::move(index), vaultFolder, generation};
            return;
        }
    }
    save(std::move(index), vaultFolder, generation);
}

void VaultEmbeddingIndexSaver::remove(const QString &vaultFolder)
{
    // Raised before the deletion is queued: a save still in the queue finds another number and
    // skips its write, while one already writing ends first and its file is then deleted.
    m_generation.fetch_add(1);
    {
        std::lock_guard lock(m_mutex);
        m_waitingCheckpoint.reset();
    }
    start([vaultFolder] { VaultEmbeddingIndexFile::remove(vaultFolder); });
}

void VaultEmbeddingIndexSaver::removeLeftovers(const QString &vaultFolder)
{
    start([vaultFolder] { VaultEmbeddingIndexFile::removeLeftovers(vaultFolder); });
}

void VaultEmbeddingIndexSaver::waitForDone()
{
    m_pool.waitForDone();
}
