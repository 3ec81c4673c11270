#include "vault/VaultManager.h"

#include "platform/UserDefaults.h"
#include "vault/embeddings/VaultEmbeddingsService.h"

// The embeddings index follows the vault: after each applied scan it learns
// the vault and its files (dropping what is gone, updating what changed when
// automatic updates are on), and it forgets the vault when it closes.

void VaultManager::setEmbeddingsService(VaultEmbeddingsService *service)
{
    m_embeddings = service;
}

void VaultManager::updateEmbeddingsAfterScan(const QList<VaultFile> &files)
{
    if (!m_embeddings)
        return;
    m_embeddings->setVault(m_vaultURL.toLocalFile(), int(files.size()));
    m_embeddings->prune(files);
    if (!m_defaults->boolValue(QStringLiteral("vaultEmbeddingsAutoUpdate"), true))
        return;
    m_embeddings->updateIndex(files);
}

void VaultManager::updateEmbeddingsAfterNotesChanged()
{
    // The file list stayed: nothing to drop, only what changed to embed again.
    if (!m_embeddings || !m_defaults->boolValue(QStringLiteral("vaultEmbeddingsAutoUpdate"), true))
        return;
    m_embeddings->updateIndex(m_index->files);
}

void VaultManager::updateEmbeddingsAfterClose()
{
    if (m_embeddings)
        m_embeddings->setVault(QString());
}
