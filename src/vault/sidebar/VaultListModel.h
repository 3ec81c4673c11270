#pragma once

#include "vault/VaultFile.h"
#include "vault/VaultSearch.h"

#include <QAbstractItemModel>
#include <QSet>
#include <QUrl>

// The rows of the sidebar's file list: either the vault's folder tree (folders
// with their subfolders first, then their files) or a flat list of files.
// Rows are plain records the delegate paints; a view shows them in a
// QTreeView, which builds only the rows that scroll into sight.
class VaultListModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // Related-idea rows follow the search results: a hint, or a header and
    // one row per chunk found by meaning.
    enum class Kind { folder, file, relatedHint, relatedHeader, relatedChunk };

    struct Row
    {
        Kind kind = Kind::file;
        int parent = -1; // index into the rows, -1 at the top level
        int row = 0;     // position under the parent
        int depth = 0;
        VaultFile file;        // file rows
        QString folderName;    // folder rows
        QString collapseKey;   // folder rows: where their expansion is stored
        int fileCount = 0;     // folder rows: files in the whole subtree
        bool readable = true;  // folder rows: false when the scan was denied its listing
        QList<int> children;   // folder rows
        bool showPath = false; // file rows: the folder as a second line
        std::optional<QString> snippet; // search results: the excerpt under the row
        QString chunkPath;     // related chunks: the note, relative to the vault
        QString chunkText;
    };

    explicit VaultListModel(QObject *parent = nullptr);

    // The top level of the tree: the root's subfolders, then its files. An
    // equal tree (a rescan that changed only note text) keeps the rows as they
    // are; true when the rows were replaced.
    bool setTree(const VaultFolder &root, const QString &vaultRoot);
    // One row per file, in order.
    void setFiles(const QList<VaultFile> &files, bool showPath);
    // Search results: a row with an excerpt shows it instead of the folder line.
    void setResults(const QList<VaultSearchResult> &results);
    void clear();
    // Replaces the related-idea rows at the end of the list.
    void setRelated(bool hint, const QList<std::pair<QString, QString>> &chunks);
    int relatedRowCount() const { return m_relatedCount; }

    const Row *rowAt(const QModelIndex &index) const;
    // The folder rows, for restoring their stored expansion.
    QList<QModelIndex> folderIndexes() const;

    // The window's document (drawn as active) and the files with unsaved edits
    // (drawn with a dot). Changing them repaints; the rows stay.
    void setActiveFileURL(const QUrl &url);
    QUrl activeFileURL() const { return m_activeFileURL; }
    void setEditedFileURLs(const QSet<QUrl> &urls);
    bool isActive(const Row &row) const;
    bool isEdited(const Row &row) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A drag carries the file's wikilink as plain text only: no URLs, so the
    // window's file drop leaves it to the editor.
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override;

private:
    // Empties every row and the remembered tree; callers wrap it in a model reset.
    void clearRows();
    // Adds the folder's row and its subtree's; returns the subtree's file count.
    int addFolder(const VaultFolder &folder, int parent, int depth, const QString &vaultRoot);
    void addFile(const VaultFile &file, int parent, int depth, bool showPath);
    void repaintAll();

    QList<Row> m_rows;
    QList<int> m_top;
    int m_relatedCount = 0;
    VaultFolder m_tree;
    QString m_treeRoot;
    bool m_isTree = false;
    QUrl m_activeFileURL;
    QSet<QUrl> m_editedFileURLs;
};
