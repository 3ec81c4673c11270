#pragma once

#include "vault/VaultManager.h"

#include <QWidget>

class QVBoxLayout;
class QPushButton;

// What the sidebar shows while no vault is open: an explanation, the
// "Create Vault" and "Open Vault" buttons and the recently used vaults.
class VaultNoVaultView : public QWidget
{
    Q_OBJECT

public:
    explicit VaultNoVaultView(VaultManager &manager, QWidget *parent = nullptr);

    // Rebuilds the recent-vault list from the stored history.
    void refreshHistory();
    // The recent-vault rows, newest first (tests).
    QList<QPushButton *> historyButtons() const;
    QPushButton *createButton() const { return m_create; }
    QPushButton *openButton() const { return m_open; }

Q_SIGNALS:
    void createNewVaultRequested();
    void openVaultFolderRequested();
    void historyEntryChosen(const VaultManager::VaultHistoryEntry &entry);

protected:
    void showEvent(QShowEvent *event) override;

private:
    VaultManager &m_manager;
    QPushButton *m_create;
    QPushButton *m_open;
    QWidget *m_history;
    QVBoxLayout *m_historyLayout;
    QList<QPushButton *> m_rows;
};
