#pragma once

#include "vault/switcher/QuickSwitcherRanking.h"

#include <QAbstractListModel>
#include <QPointer>

#include <optional>

class VaultManager;

// The quick switcher's state: the typed query, the ranked notes of the vault
// and the selected row. It follows the vault manager: each applied scan (and
// opening or closing a vault) takes the new notes in and ranks them again
// against the current query. Changing the query selects the first row; the
// arrow keys move the selection and stop at the ends.
class QuickSwitcherModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)

public:
    enum Role {
        nameRole = Qt::DisplayRole,
        folderRole = Qt::UserRole + 1,
        isSelectedRole,
    };

    explicit QuickSwitcherModel(VaultManager &vault, QObject *parent = nullptr);

    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);

    int selectedIndex() const { return m_selectedIndex; }
    // Up and Down: one row towards the start or the end, never past either;
    // nothing on an empty list.
    void moveSelectionUp();
    void moveSelectionDown();

    // The file of a row (the selected one: selectedFile); none outside the list.
    std::optional<VaultFile> fileAt(int row) const;
    std::optional<VaultFile> selectedFile() const { return fileAt(m_selectedIndex); }

    // What an empty list says: "No vault open" for an empty query, "No files
    // found" otherwise.
    QString emptyText() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void searchTextChanged();
    void selectedIndexChanged();

private:
    void takeVaultFiles();
    void rerank();
    void setSelectedIndex(int index);

    QPointer<VaultManager> m_vault;
    QuickSwitcherCandidates m_candidates;
    std::vector<int> m_results; // candidate positions, best first
    QString m_searchText;
    int m_selectedIndex = 0;
};
