#pragma once

#include "vault/VaultFile.h"
#include "vault/VaultSearch.h"

#include <QTreeView>

class VaultListModel;
class VaultRowDelegate;

// The sidebar's scrolling file list. A click on a folder row expands or
// collapses it and flips its entry in the collapsed-folder store; a click on
// an image opens it in the desktop's image viewer; a click on any other file
// asks to open it. File rows drag their wikilink and offer a context menu.
class VaultFileListView : public QTreeView
{
    Q_OBJECT

public:
    explicit VaultFileListView(QWidget *parent = nullptr);

    VaultListModel *listModel() const { return m_model; }

    // Shows the vault's folder tree, each folder expanded as the store says.
    // An unchanged tree keeps its rows, expansion and scroll position.
    void showTree(const VaultFolder &root, const QString &vaultRoot);
    // Shows a flat list of files (tag filter, search results).
    void showFiles(const QList<VaultFile> &files, bool showPath);
    void showResults(const QList<VaultSearchResult> &results);

    // A list inside a section: no scrolling of its own, as tall as its rows.
    void setEmbedded(bool embedded);

    // The actions of the row context menu, for the row at `index` (tests).
    QList<QAction *> contextActions(const QModelIndex &index, QObject *parent);
    // A click on the row at `index`, as the mouse gives it.
    void activateRow(const QModelIndex &index);

Q_SIGNALS:
    void openFileRequested(const VaultFile &file);
    // An image row was clicked: it opens in the desktop's default application.
    void openExternallyRequested(const VaultFile &file);
    // A related idea was clicked: the note it came from, relative to the vault.
    void relatedChunkActivated(const QString &fileRelativePath);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void restoreExpansion();
    void fitHeight();
    void dragRow(const QModelIndex &index);

    VaultListModel *m_model;
    VaultRowDelegate *m_delegate;
    bool m_embedded = false;
    // The row a left press landed on, and where: a drag starts from it.
    QPersistentModelIndex m_pressedRow;
    QPoint m_pressAt;
};
