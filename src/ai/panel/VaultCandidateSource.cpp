/*
 * Rebuilds the link candidate table when the vault's list of relative paths changes, and announces
 * it.
 */
#include "ai/panel/VaultCandidateSource.h"

#include "vault/VaultManager.h"

VaultCandidateSource::VaultCandidateSource(VaultManager &vault, QObject *parent)
    : QObject(parent)
    , m_vault(vault)
    , m_table(std::make_shared<const ChatVaultLinks::CandidateTable>())
{
    connect(&m_vault, &VaultManager::filesChanged, this, &VaultCandidateSource::refresh);
    refresh();
}

void VaultCandidateSource::refresh()
{
    const QList<VaultFile> &files = m_vault.vaultFiles();
    QStringList paths;
    paths.reserve(files.size());
    for (const VaultFile &file : files)
        paths << file.relativePath;
    // The comparison includes the order of the paths. A new table replaces the old one, so holders
    // of the old pointer keep it intact.
    if (paths == m_paths)
        return;
    m_paths = std::move(paths);
    m_table = std::make_shared<const ChatVaultLinks::CandidateTable>(files);
    Q_EMIT tableChanged();
}
