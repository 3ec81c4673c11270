#pragma once

#include "ai/panel/ChatVaultLinks.h"

#include <QObject>
#include <QStringList>

#include <memory>

class VaultManager;

// The candidate table of the vault's current file list, shared by every answer
// of a panel. It is built again only when the set of vault paths changes (a
// rescan that finds the same files keeps the table and renders nothing again).
class VaultCandidateSource : public QObject
{
    Q_OBJECT

public:
    explicit VaultCandidateSource(VaultManager &vault, QObject *parent = nullptr);

    std::shared_ptr<const ChatVaultLinks::CandidateTable> table() const { return m_table; }

Q_SIGNALS:
    void tableChanged();

private:
    void refresh();

    VaultManager &m_vault;
    QStringList m_paths;
    std::shared_ptr<const ChatVaultLinks::CandidateTable> m_table;
};
