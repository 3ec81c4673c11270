/*
 * Turns a query and the vault's files into list rows. Both a new file list and a new query end in
 * rerank(), which replaces m_results, the candidate positions that data() and fileAt() look up.
 * The selection is a plain row number kept beside the results, and views learn of it through
 * isSelectedRole.
 */
#include "vault/switcher/QuickSwitcherModel.h"

#include "vault/VaultManager.h"

QuickSwitcherModel::QuickSwitcherModel(VaultManager &vault, QObject *parent)
    : QAbstractListModel(parent)
    , m_vault(&vault)
{
    // The candidates are prepared once per applied scan, not per keystroke.
    connect(&vault, &VaultManager::filesChanged, this, &QuickSwitcherModel::takeVaultFiles);
    connect(&vault, &VaultManager::vaultURLChanged, this, &QuickSwitcherModel::takeVaultFiles);
    m_candidates.reset(vault.vaultFiles());
    m_results = m_candidates.rank(m_searchText);
}

// The guarded pointer is null once the manager is destroyed, and the list then becomes empty.
// Reranking has to follow each candidate reset, since the old positions refer to the previous
// candidates.
void QuickSwitcherModel::takeVaultFiles()
{
    m_candidates.reset(m_vault ? m_vault->vaultFiles() : QList<VaultFile>());
    rerank();
}

void QuickSwitcherModel::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    rerank();
    // The new results are in place before the selection moves, so the row updates refer to the new
    // list.
    Q_EMIT searchTextChanged();
    // Typing always selects the best match.
    setSelectedIndex(0);
}

void QuickSwitcherModel::rerank()
{
    beginResetModel();
    m_results = m_candidates.rank(m_searchText);
    endResetModel();
}

void QuickSwitcherModel::moveSelectionUp()
{
    if (m_results.empty())
        return;
    // The clamp also recovers a selection left beyond a list that has shrunk: from row 7 with
    // three rows left, qMin(6, 2) gives row 2.
    setSelectedIndex(qMax(0, qMin(m_selectedIndex - 1, rowCount() - 1)));
}

void QuickSwitcherModel::moveSelectionDown()
{
    if (m_results.empty())
        return;
    setSelectedIndex(qMax(0, qMin(m_selectedIndex + 1, rowCount() - 1)));
}

void QuickSwitcherModel::setSelectedIndex(int index)
{
    if (m_selectedIndex == index)
        return;
    const int previous = m_selectedIndex;
    m_selectedIndex = index;
    // The old row must lose its highlight and the new one gain it; a row outside the current list
    // is skipped.
    for (const int row : {previous, index}) {
        if (row >= 0 && row < rowCount())
            Q_EMIT dataChanged(this->index(row), this->index(row), {isSelectedRole});
    }
    Q_EMIT selectedIndexChanged();
}

std::optional<VaultFile> QuickSwitcherModel::fileAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return std::nullopt;
    return m_candidates.file(m_results[size_t(row)]);
}

QString QuickSwitcherModel::emptyText() const
{
    return m_searchText.isEmpty() ? tr("No vault open") : tr("No files found");
}

int QuickSwitcherModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_results.size());
}

QVariant QuickSwitcherModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const VaultFile &file = m_candidates.file(m_results[size_t(index.row())]);
    switch (role) {
    case nameRole:
        return file.name;
    case folderRole:
        return file.folder;
    case isSelectedRole:
        return index.row() == m_selectedIndex;
    default:
        return {};
    }
}
