/*
 * Stores the list as one flat array of rows and presents it to Qt as a tree. An index carries its
 * row's position in m_rows as internal id; m_top and each folder's children hold such positions,
 * and a row's parent field points back. setTree, setFiles and setResults rebuild everything inside
 * a model reset, while setRelated only swaps the block of rows at the end. The active and edited
 * files are kept apart from the rows, so they survive a rebuild and merely cause a repaint.
 */
#include "vault/sidebar/VaultListModel.h"

#include "vault/sidebar/VaultSidebarRules.h"

#include <QMimeData>

VaultListModel::VaultListModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

void VaultListModel::clearRows()
{
    m_rows.clear();
    m_top.clear();
    m_relatedCount = 0;
    // With this flag off, a tree shown after a flat list is rebuilt even if it equals the last
    // one.
    m_isTree = false;
    m_tree = {};
    m_treeRoot.clear();
}

bool VaultListModel::setTree(const VaultFolder &root, const QString &vaultRoot)
{
    // The vault root is compared too, because the collapse keys are derived from it.
    if (m_isTree && vaultRoot == m_treeRoot && root == m_tree)
        return false;
    beginResetModel();
    clearRows();
    m_isTree = true;
    m_tree = root;
    m_treeRoot = vaultRoot;
    // This only saves reallocations; a tree with more rows still fits, as the list grows on
    // demand.
    m_rows.reserve(root.totalFileCount() + 64);
    for (const VaultFolder &sub : root.subfolders)
        addFolder(sub, -1, 0, vaultRoot);
    for (const VaultFile &file : root.files)
        addFile(file, -1, 0, false);
    endResetModel();
    return true;
}

void VaultListModel::setFiles(const QList<VaultFile> &files, bool showPath)
{
    beginResetModel();
    clearRows();
    for (const VaultFile &file : files)
        addFile(file, -1, 0, showPath);
    endResetModel();
}

void VaultListModel::setResults(const QList<VaultSearchResult> &results)
{
    beginResetModel();
    clearRows();
    m_rows.reserve(results.size());
    for (const VaultSearchResult &result : results) {
        // A result without an excerpt shows its folder line instead. addFile appends exactly one
        // row, so last() below is this result's row.
        addFile(result.file, -1, 0, !result.snippet);
        m_rows.last().snippet = result.snippet;
    }
    endResetModel();
}

// Relies on the related rows being the last ones in both m_top and m_rows, so they can be cut off
// by count. With 5 results, a header and 2 chunks, m_top holds 8 entries and rows 5 to 7 are
// removed. Using remove and insert notices instead of a reset leaves the rows before them, and the
// view's state for them, untouched. A hint takes precedence over chunks, and with neither the old
// rows are just removed.
void VaultListModel::setRelated(bool hint, const QList<std::pair<QString, QString>> &chunks)
{
    if (m_relatedCount > 0) {
        const int first = int(m_top.size()) - m_relatedCount;
        beginRemoveRows({}, first, int(m_top.size()) - 1);
        m_top.resize(first);
        m_rows.resize(m_rows.size() - m_relatedCount);
        m_relatedCount = 0;
        endRemoveRows();
    }
    QList<Row> added;
    if (hint) {
        added.append(Row{});
        added.last().kind = Kind::relatedHint;
    } else if (!chunks.isEmpty()) {
        added.append(Row{});
        added.last().kind = Kind::relatedHeader;
        for (const auto &[path, text] : chunks) {
            Row row;
            row.kind = Kind::relatedChunk;
            row.chunkPath = path;
            row.chunkText = text;
            added.append(row);
        }
    }
    if (added.isEmpty())
        return;
    const int first = int(m_top.size());
    beginInsertRows({}, first, first + int(added.size()) - 1);
    for (Row &row : added) {
        // Both positions are taken before the appends: the place among the top rows, then the
        // place in m_rows.
        row.row = int(m_top.size());
        m_top.append(int(m_rows.size()));
        m_rows.append(std::move(row));
    }
    m_relatedCount = int(added.size());
    endInsertRows();
}

void VaultListModel::clear()
{
    setFiles({}, false);
}

// Appends the folder before its contents, so a parent's position is known when its children are
// added. A folder with 2 files and a subfolder holding 3 returns 5.
int VaultListModel::addFolder(const VaultFolder &folder, int parent, int depth, const QString &vaultRoot)
{
    const int self = int(m_rows.size());
    Row row;
    row.kind = Kind::folder;
    row.parent = parent;
    row.depth = depth;
    row.folderName = folder.name;
    row.readable = folder.readable;
    row.collapseKey = VaultSidebarRules::folderCollapseKey(folder.url.toLocalFile(), folder.name, vaultRoot);
    // This reference points into m_rows, so it must be finished with before the append below,
    // which may reallocate the array.
    QList<int> &siblings = parent < 0 ? m_top : m_rows[parent].children;
    row.row = int(siblings.size());
    siblings.append(self);
    m_rows.append(std::move(row));

    // Counting while adding: the files of the whole subtree.
    int count = int(folder.files.size());
    for (const VaultFolder &sub : folder.subfolders)
        count += addFolder(sub, self, depth + 1, vaultRoot);
    for (const VaultFile &file : folder.files)
        addFile(file, self, depth + 1, false);
    // Looked up again by position, since the recursion has appended rows and any earlier reference
    // could be dangling.
    m_rows[self].fileCount = count;
    return count;
}

void VaultListModel::addFile(const VaultFile &file, int parent, int depth, bool showPath)
{
    Row row;
    row.kind = Kind::file;
    row.parent = parent;
    row.depth = depth;
    row.file = file;
    row.showPath = showPath;
    QList<int> &siblings = parent < 0 ? m_top : m_rows[parent].children;
    row.row = int(siblings.size());
    // The new row's position is the current size, so this has to come before the append.
    siblings.append(int(m_rows.size()));
    m_rows.append(std::move(row));
}

// Rejects invalid indexes, those of another model and positions out of range with null. The
// pointer is good only until the rows next change.
const VaultListModel::Row *VaultListModel::rowAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    const qsizetype i = qsizetype(index.internalId());
    return i >= 0 && i < m_rows.size() ? &m_rows.at(i) : nullptr;
}

// Walks the rows in storage order, so a folder comes before its subfolders.
QList<QModelIndex> VaultListModel::folderIndexes() const
{
    QList<QModelIndex> folders;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).kind == Kind::folder)
            folders.append(createIndex(m_rows.at(i).row, 0, quintptr(i)));
    }
    return folders;
}

void VaultListModel::setActiveFileURL(const QUrl &url)
{
    if (m_activeFileURL == url)
        return;
    m_activeFileURL = url;
    repaintAll();
}

void VaultListModel::setEditedFileURLs(const QSet<QUrl> &urls)
{
    if (m_editedFileURLs == urls)
        return;
    m_editedFileURLs = urls;
    repaintAll();
}

bool VaultListModel::isActive(const Row &row) const
{
    // Without the empty check, a file row with an empty URL would count as active whenever no
    // document is set.
    return row.kind == Kind::file && !m_activeFileURL.isEmpty() && row.file.url == m_activeFileURL;
}

bool VaultListModel::isEdited(const Row &row) const
{
    return row.kind == Kind::file && m_editedFileURLs.contains(row.file.url);
}

void VaultListModel::repaintAll()
{
    // Only what is drawn changes: the views repaint their visible rows.
    if (!m_top.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_top.size()) - 1, 0), {Qt::DisplayRole});
}

QModelIndex VaultListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    const QList<int> *siblings = &m_top;
    if (parent.isValid()) {
        const Row *p = rowAt(parent);
        if (!p)
            return {};
        // Rows other than folders have an empty children list, so the range check below turns them
        // away.
        siblings = &p->children;
    }
    if (row >= siblings->size())
        return {};
    return createIndex(row, 0, quintptr(siblings->at(row)));
}

QModelIndex VaultListModel::parent(const QModelIndex &child) const
{
    const Row *row = rowAt(child);
    if (!row || row->parent < 0)
        return {};
    // Must produce the same index as index() would. For folders A and B with one file each, the
    // rows are A 0, its file 1, B 2, its file 3; the parent of row 3 is row 2, which is number 1
    // at the top level.
    return createIndex(m_rows.at(row->parent).row, 0, quintptr(row->parent));
}

int VaultListModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_top.size());
    const Row *row = rowAt(parent);
    return row ? int(row->children.size()) : 0;
}

int VaultListModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant VaultListModel::data(const QModelIndex &index, int role) const
{
    const Row *row = rowAt(index);
    if (!row)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        switch (row->kind) {
        case Kind::folder:
            return row->folderName;
        case Kind::file:
            return row->file.name;
        case Kind::relatedChunk:
            return row->chunkPath;
        default:
            return QString();
        }
    }
    // Checked before the name, so an unreadable folder with an undecodable name shows this tip.
    if (role == Qt::ToolTipRole && row->kind == Kind::folder && !row->readable)
        return tr("Not readable");
    const QString &name = row->kind == Kind::file ? row->file.name : row->folderName;
    if (role == Qt::ToolTipRole && (row->kind == Kind::file || row->kind == Kind::folder)
        && VaultSidebarRules::hasUndecodableBytes(name))
        return tr("This name is not valid UTF-8, so “�” stands for the characters that cannot be shown. "
                  "Rename it in the File Manager to open it here.");
    return {};
}

Qt::ItemFlags VaultListModel::flags(const QModelIndex &index) const
{
    const Row *row = rowAt(index);
    if (!row)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    // Folders go without this flag even when empty. No row is marked selectable.
    if (row->kind != Kind::folder)
        flags |= Qt::ItemNeverHasChildren;
    if (row->kind == Kind::file)
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

QStringList VaultListModel::mimeTypes() const
{
    return {QStringLiteral("text/plain"), vaultFileMimeType};
}

// Uses the first file row among the indexes and ignores the rest; null means there is nothing to
// drag. The caller takes ownership of the result.
QMimeData *VaultListModel::mimeData(const QModelIndexList &indexes) const
{
    for (const QModelIndex &index : indexes) {
        const Row *row = rowAt(index);
        if (row && row->kind == Kind::file) {
            auto *mime = new QMimeData;
            mime->setText(VaultSidebarRules::wikilinkText(row->file));
            mime->setData(vaultFileMimeType, row->file.relativePath.toUtf8());
            return mime;
        }
    }
    return nullptr;
}

Qt::DropActions VaultListModel::supportedDragActions() const
{
    return Qt::CopyAction;
}
