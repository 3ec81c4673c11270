#pragma once

#include "vault/VaultManager.h"

#include <QWidget>

class ElidingLabel;
class QMenu;
class PaneToolbarButton;

// The vault menu's items: "Open Vault Folder...", "Create New Vault...", and,
// with a history, a divider, "Recent Vaults" and one item per recent vault
// (a checkmark at the one named like the open vault). Each history item
// carries its position in `history` as its data.
void fillVaultMenu(QMenu *menu, const QList<VaultManager::VaultHistoryEntry> &history, const QString &displayName);

// The top row of the open-vault column: the vault's name and the vault-wide
// commands (new note, syntax guide, vault menu, rescan, close).
class VaultHeaderBar : public QWidget
{
    Q_OBJECT

public:
    explicit VaultHeaderBar(VaultManager &manager, QWidget *parent = nullptr);

    PaneToolbarButton *helpButton() const { return m_help; }
    PaneToolbarButton *menuButton() const { return m_menuButton; }
    ElidingLabel *nameLabel() const { return m_name; }
    QString displayedName() const;
    // The menu as it would open now (tests); rebuilt on every opening.
    QMenu *vaultMenu();

Q_SIGNALS:
    void newNoteRequested();
    void helpRequested();
    void rescanRequested();
    void closeRequested();
    void openVaultFolderRequested();
    void createNewVaultRequested();
    void historyEntryChosen(const VaultManager::VaultHistoryEntry &entry);

private:
    void refreshName();
    void showVaultMenu();

    VaultManager &m_manager;
    ElidingLabel *m_name;
    PaneToolbarButton *m_help;
    PaneToolbarButton *m_menuButton;
    QMenu *m_menu;
};
