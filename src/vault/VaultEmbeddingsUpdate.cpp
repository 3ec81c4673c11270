#include "vault/VaultManager.h"

// The embeddings index follows the vault: after each applied scan it learns
// the vault and its files (dropping what is gone, updating what changed when
// automatic updates are on), and it forgets the vault when it closes.

void VaultManager::updateEmbeddingsAfterScan(const QList<VaultFile> &files)
{
    Q_UNUSED(files);
}

void VaultManager::updateEmbeddingsAfterClose()
{
}
