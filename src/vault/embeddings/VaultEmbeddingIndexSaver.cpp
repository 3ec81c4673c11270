#include "vault/embeddings/VaultEmbeddingIndexSaver.h"

VaultEmbeddingIndexSaver::VaultEmbeddingIndexSaver()
{
    m_pool.setMaxThreadCount(1);
}

VaultEmbeddingIndexSaver::~VaultEmbeddingIndexSaver()
{
    m_pool.waitForDone();
}

void VaultEmbeddingIndexSaver::save(std::shared_ptr<const VaultEmbeddingIndex> index, const QString &vaultFolder,
                                    quint64 generation)
{
    m_pending.fetch_add(1);
    m_pool.start([this, index = std::move(index), vaultFolder, generation] {
        // Failures are not reported: the index in memory stays current and the
        // next save tries again.
        if (generation == m_generation.load())
            VaultEmbeddingIndexFile::save(*index, vaultFolder);
        m_pending.fetch_sub(1);
    });
}

void VaultEmbeddingIndexSaver::saveUnlessBusy(std::shared_ptr<const VaultEmbeddingIndex> index,
                                              const QString &vaultFolder, quint64 generation)
{
    if (m_pending.load() > 0)
        return;
    save(std::move(index), vaultFolder, generation);
}

void VaultEmbeddingIndexSaver::remove(const QString &vaultFolder)
{
    m_generation.fetch_add(1);
    m_pending.fetch_add(1);
    m_pool.start([this, vaultFolder] {
        VaultEmbeddingIndexFile::remove(vaultFolder);
        m_pending.fetch_sub(1);
    });
}

void VaultEmbeddingIndexSaver::removeLeftovers(const QString &vaultFolder)
{
    m_pending.fetch_add(1);
    m_pool.start([this, vaultFolder] {
        VaultEmbeddingIndexFile::removeLeftovers(vaultFolder);
        m_pending.fetch_sub(1);
    });
}

void VaultEmbeddingIndexSaver::waitForDone()
{
    m_pool.waitForDone();
}
