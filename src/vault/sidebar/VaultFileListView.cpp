/*
 * Shows the rows of a VaultListModel in a tree view and turns mouse input into expansion, signals,
 * context actions and drags. showTree, showFiles and showResults fill the model first and then
 * settle what depends on the new rows: stored expansion for a tree, the fixed height for an
 * embedded list. Clicks go through activateRow, which decides by the row's kind. A drag is built
 * by hand from the row remembered at the press, because the view has no selection to drag.
 */
#include "vault/sidebar/VaultFileListView.h"

#include "preview/FileManagerReveal.h"
#include "style/StyleKit.h"
#include "vault/VaultManager.h"
#include "vault/sidebar/VaultListModel.h"
#include "vault/sidebar/VaultRowDelegate.h"
#include "vault/sidebar/VaultSidebarRules.h"

#include <QAction>
#include <QClipboard>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

VaultFileListView::VaultFileListView(QWidget *parent)
    : QTreeView(parent)
    , m_model(new VaultListModel(this))
    , m_delegate(new VaultRowDelegate(this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    setHeaderHidden(true);
    // The delegate indents by depth and draws its own chevrons.
    setIndentation(0);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(true);
    // A click already toggles a folder through activateRow, so the built-in double-click toggle
    // would change the view without touching the store.
    setExpandsOnDoubleClick(false);
    setAnimated(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    // With tracking on, move events also arrive while no button is held, so mouseMoveEvent has to
    // test the buttons itself.
    setMouseTracking(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setViewportMargins(0, 4, 0, 4);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, StyleKit::styleSurface());
    palette.setColor(QPalette::Window, StyleKit::styleSurface());
    setPalette(palette);
    viewport()->setAutoFillBackground(true);

    connect(this, &QTreeView::clicked, this, &VaultFileListView::activateRow);
}

void VaultFileListView::showTree(const VaultFolder &root, const QString &vaultRoot)
{
    // An earlier showFiles or showResults may have turned this off; tree rows carry no folder line
    // or excerpt.
    setUniformRowHeights(true);
    // Read before setTree, since a model reset discards the view's layout and expansion.
    const int scroll = verticalScrollBar()->value();
    if (!m_model->setTree(root, vaultRoot))
        return;
    // The reset left the folders collapsed. When setTree reports an equal tree, neither this nor
    // the scroll restore is needed.
    restoreExpansion();
    verticalScrollBar()->setValue(scroll);
}

void VaultFileListView::showFiles(const QList<VaultFile> &files, bool showPath)
{
    // A folder line makes some rows taller than others.
    setUniformRowHeights(!showPath);
    m_model->setFiles(files, showPath);
    fitHeight();
}

void VaultFileListView::showResults(const QList<VaultSearchResult> &results)
{
    setUniformRowHeights(false);
    m_model->setResults(results);
    fitHeight();
}

void VaultFileListView::setEmbedded(bool embedded)
{
    m_embedded = embedded;
    // The margins go in embedded mode because fitHeight adds up row heights alone; 4 pixels above
    // and below would cut into the last row.
    setViewportMargins(0, embedded ? 0 : 4, 0, embedded ? 0 : 4);
    setVerticalScrollBarPolicy(embedded ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    fitHeight();
}

// Asks the delegate for the height of each top-level row and fixes the widget to the sum, so three
// rows of 24, 24 and 40 give 88. An empty list gets height 0. It has to run again whenever the
// rows change, and does nothing for a list that scrolls by itself.
void VaultFileListView::fitHeight()
{
    if (!m_embedded)
        return;
    int height = 0;
    for (int row = 0; row < m_model->rowCount(); ++row)
        height += m_delegate->sizeHint(QStyleOptionViewItem(), m_model->index(row, 0)).height();
    setFixedHeight(height);
}

void VaultFileListView::restoreExpansion()
{
    // Right after a reset the view lays its rows out once, later; expanding
    // now only records the folders.
    for (const QModelIndex &folder : m_model->folderIndexes()) {
        if (VaultManager::isFolderExpanded(m_model->rowAt(folder)->collapseKey))
            expand(folder);
    }
}

// The row's kind picks the outcome: related chunks and files emit a signal, folders toggle, and
// the related hint and header ignore the click.
void VaultFileListView::activateRow(const QModelIndex &index)
{
    const VaultListModel::Row *row = m_model->rowAt(index);
    if (!row)
        return;
    if (row->kind == VaultListModel::Kind::relatedChunk) {
        Q_EMIT relatedChunkActivated(row->chunkPath);
        return;
    }
    if (row->kind != VaultListModel::Kind::file && row->kind != VaultListModel::Kind::folder)
        return;
    if (row->kind == VaultListModel::Kind::folder) {
        // The view and the store are flipped separately. They agree because restoreExpansion set
        // the view from the same collapseKey, so neither call may be dropped or made conditional
        // alone.
        setExpanded(index, !isExpanded(index));
        VaultManager::toggleFolderExpanded(row->collapseKey);
        return;
    }
    if (VaultSidebarRules::isImageExtension(row->file.ext))
        Q_EMIT openExternallyRequested(row->file);
    else
        Q_EMIT openFileRequested(row->file);
}

QList<QAction *> VaultFileListView::contextActions(const QModelIndex &index, QObject *parent)
{
    const VaultListModel::Row *row = m_model->rowAt(index);
    if (!row || row->kind != VaultListModel::Kind::file)
        return {};
    // The actions capture a copy, because the row pointer is valid only until the model's rows
    // change, which can happen before an action is triggered.
    const VaultFile file = row->file;
    auto *reveal = new QAction(tr("Reveal in File Manager"), parent);
    connect(reveal, &QAction::triggered, this, [file] { revealInFileManager(file.url.toLocalFile()); });
    auto *separator = new QAction(parent);
    separator->setSeparator(true);
    auto *copyPath = new QAction(tr("Copy Path"), parent);
    connect(copyPath, &QAction::triggered, this,
            [file] { QGuiApplication::clipboard()->setText(file.relativePath); });
    auto *copyLink = new QAction(tr("Copy Wikilink"), parent);
    connect(copyLink, &QAction::triggered, this,
            [file] { QGuiApplication::clipboard()->setText(VaultSidebarRules::wikilinkText(file)); });
    return {reveal, separator, copyPath, copyLink};
}

void VaultFileListView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    QMenu menu(this);
    // The menu is the parent of the actions, so they are destroyed with it when this function
    // returns, including on the early return.
    const QList<QAction *> actions = contextActions(index, &menu);
    if (actions.isEmpty())
        return;
    menu.addActions(actions);
    menu.exec(event->globalPos());
}

void VaultFileListView::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    // Any other button clears the remembered row, so a drag can only follow a left press. The
    // persistent index turns invalid if a model reset removes the row before the mouse moves.
    m_pressedRow = event->button() == Qt::LeftButton ? QPersistentModelIndex(indexAt(at)) : QPersistentModelIndex();
    m_pressAt = at;
    QTreeView::mousePressEvent(event);
}

void VaultFileListView::mouseMoveEvent(QMouseEvent *event)
{
    // The list keeps no selection, and the view's own drag carries only
    // selected rows: the drag starts from the row that was pressed.
    if ((event->buttons() & Qt::LeftButton) && m_pressedRow.isValid()
        && (event->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
        const QModelIndex row = m_pressedRow;
        // Forgotten before the drag starts, so one press begins at most one drag. On a folder,
        // which lacks the drag flag, the move continues to the base class.
        m_pressedRow = QPersistentModelIndex();
        if (row.flags() & Qt::ItemIsDragEnabled) {
            dragRow(row);
            return;
        }
    }
    QTreeView::mouseMoveEvent(event);
}

void VaultFileListView::dragRow(const QModelIndex &index)
{
    // The model returns null when the row is not a file; otherwise the QDrag takes ownership of
    // the data.
    QMimeData *mime = m_model->mimeData({index});
    if (!mime)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    const QRect rect = visualRect(index);
    drag->setPixmap(viewport()->grab(rect));
    // Keeps the pixmap under the cursor where it was grabbed: a press at (40, 30) on a row whose
    // top left is (0, 24) gives the hot spot (40, 6).
    drag->setHotSpot(m_pressAt - rect.topLeft());
    drag->exec(m_model->supportedDragActions(), defaultDropAction());
}
