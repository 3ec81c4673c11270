/*
 * Shows page images as cards in a scrolling column or two-column grid, keeping widgets only for
 * rows near the viewport. setPages, the layout setters and width changes alter the stored state,
 * then either throw all cards away through rebuild or drop just the stale ones. Both paths end in
 * fillVisible, which also runs on each scroll and brings m_cards in line with the visible index
 * range. Positions come from itemRect, which reads the content widget's width, so the content has
 * to be resized before cards are placed.
 */
#include "export_dialog/ExportPageList.h"

#include "export_dialog/PDFPageThumbnailView.h"

#include <QMouseEvent>
#include <QScrollBar>

namespace {

constexpr int columnSpacing = 8;
// Rows made beyond the visible part, above and below.
constexpr int spareRows = 2;

} // namespace

ExportPageList::ExportPageList(QWidget *parent)
    : QScrollArea(parent)
    , m_content(new QWidget)
{
    setObjectName(QStringLiteral("pageList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The list sizes the content itself from contentHeight; a resizable content widget would be
    // sized by the scroll area instead.
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    setWidget(m_content);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ExportPageList::fillVisible);
}

void ExportPageList::setPages(const QList<QImage> &pages, int loadingCount)
{
    loadingCount = qMax(0, loadingCount);
    // How many leading pages are the ones shown now.
    const auto keptPages = [&] {
        const qsizetype common = qMin(pages.size(), m_pages.size());
        for (qsizetype i = 0; i < common; ++i) {
            // Copies of a QImage share a cache key until one is modified, so this compares pages
            // without reading pixels.
            if (pages.at(i).cacheKey() != m_pages.at(i).cacheKey())
                return i;
        }
        return common;
    };
    const qsizetype kept = keptPages();
    if (kept == pages.size() && kept == m_pages.size() && loadingCount == m_loadingCount)
        return;
    // A page shown now was changed or removed, so none of the present cards is relied on.
    if (kept < m_pages.size()) {
        m_pages = pages;
        m_loadingCount = loadingCount;
        rebuild();
        return;
    }
    // More pages after the same ones, as while a preview comes in: only the
    // cards of the new pages change, and the height when the count does.
    const int oldCount = itemCount();
    const int firstNew = int(m_pages.size());
    m_pages = pages;
    m_loadingCount = loadingCount;
    // Going from 3 pages and 2 loading to 4 pages and 1 loading, the card at index 3 is deleted so
    // that fillVisible makes it anew with its image, while index 4 stays. The count is still 5, so
    // the content keeps its height.
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        const bool nowPage = it.key() >= firstNew && it.key() < m_pages.size();
        if (nowPage || it.key() >= itemCount()) {
            delete it.value();
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    if (itemCount() != oldCount)
        m_content->resize(viewport()->width(), contentHeight());
    fillVisible();
}

void ExportPageList::setGridLayout(bool grid)
{
    if (m_grid == grid)
        return;
    m_grid = grid;
    rebuild();
}

void ExportPageList::setLandscape(bool landscape)
{
    if (m_landscape == landscape)
        return;
    m_landscape = landscape;
    rebuild();
}

int ExportPageList::rowHeight() const
{
    return PDFPageThumbnailView::viewSize(m_landscape, m_grid).height();
}

QRect ExportPageList::itemRect(int index) const
{
    const QSize item = PDFPageThumbnailView::viewSize(m_landscape, m_grid);
    const int row = index / columns();
    const int column = index % columns();
    // Flexible columns sharing the width; each card centred in its column.
    const int inner = m_content->width() - 2 * padding();
    // In a grid 400 wide, inner is 384 and each column (384 - 8) / 2 = 188. Index 3 is row 1,
    // column 1, whose column starts at 8 + 196 = 204.
    const int columnWidth = (inner - (columns() - 1) * columnSpacing) / columns();
    const int left = padding() + column * (columnWidth + columnSpacing) + (columnWidth - item.width()) / 2;
    const int top = padding() + row * (rowHeight() + rowSpacing());
    return {QPoint(left, top), item};
}

int ExportPageList::contentHeight() const
{
    // Rounds up, so 5 items in two columns take 3 rows. No items give 0 rather than leftover
    // padding.
    const int rows = (itemCount() + columns() - 1) / columns();
    return rows == 0 ? 0 : 2 * padding() + rows * rowHeight() + (rows - 1) * rowSpacing();
}

void ExportPageList::rebuild()
{
    // Cards go before the resize, because a shorter content can move the scroll bar, which calls
    // fillVisible at once.
    qDeleteAll(m_cards);
    m_cards.clear();
    m_content->resize(viewport()->width(), contentHeight());
    fillVisible();
}

void ExportPageList::fillVisible()
{
    const int top = verticalScrollBar()->value();
    const int stride = rowHeight() + rowSpacing();
    // With a grid stride of 200, scroll value 1000 and viewport height 600, the visible rows are 4
    // to 7; the spare rows widen that to 2 to 9, which is items 4 to 19. With no items last is -1,
    // so nothing is made.
    const int firstRow = qMax(0, (top - padding()) / stride - spareRows);
    const int lastRow = (top + viewport()->height() - padding()) / stride + spareRows;
    const int first = firstRow * columns();
    const int last = qMin(itemCount() - 1, (lastRow + 1) * columns() - 1);

    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (it.key() < first || it.key() > last) {
            delete it.value();
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    for (int index = first; index <= last; ++index) {
        if (m_cards.contains(index))
            continue;
        PDFPageThumbnailView *card = nullptr;
        if (index < m_pages.size())
            card = new PDFPageThumbnailView(m_pages.at(index), {index + 1, false, m_landscape, m_grid, 4, 3}, m_content);
        else
            card = new LoadingThumbnailView(index + 1, m_landscape, m_grid, m_content);
        card->setGeometry(itemRect(index));
        if (index < m_pages.size()) {
            card->setCursor(Qt::PointingHandCursor);
            card->setProperty("pageIndex", index);
            card->installEventFilter(this);
        }
        card->show();
        m_cards.insert(index, card);
    }
}

void ExportPageList::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // A new width moves the columns, so every card is placed again; a new height only changes
    // which rows are in reach.
    if (m_content->width() != viewport()->width())
        rebuild();
    else
        fillVisible();
}

bool ExportPageList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        auto *card = qobject_cast<QWidget *>(watched);
        // The widget that was pressed also receives the release, so the rectangle test drops a
        // press that was dragged off the card.
        if (card && mouse->button() == Qt::LeftButton && card->rect().contains(mouse->position().toPoint())) {
            Q_EMIT pageClicked(card->property("pageIndex").toInt());
            return true;
        }
    }
    // QScrollArea follows its content widget's size through this same filter, so other events have
    // to reach it.
    return QScrollArea::eventFilter(watched, event);
}
