/*
 * Places a layout's items in rows and reports the height those rows need at a given width. One
 * static function, arrangeSubviews(), does all the arithmetic on plain sizes; heightForWidth(),
 * sizeHint() and setGeometry() each feed it the sizes from itemSizes(), so the height announced
 * for a width agrees with the rows then placed. Positions, sizes and m_items are matched by index
 * alone. The layout owns its items until takeAt() hands one over.
 */
#include "style/FlowLayout.h"

#include <QWidget>

FlowLayout::Arrangement FlowLayout::arrangeSubviews(int maxWidth, const QList<QSize> &sizes, int spacing)
{
    Arrangement result;
    int x = 0, y = 0, rowHeight = 0, totalWidth = 0;
    result.positions.reserve(sizes.size());
    for (const QSize &size : sizes) {
        // Without x > 0, an item wider than maxWidth would leave an empty row above itself. With
        // maxWidth 100, spacing 4 and items 40, 40 and 30 wide, all 20 high, the first two start
        // at 0 and 44; the third would end at 118, so it goes to (0, 24), and the size is 88 by
        // 44.
        if (x > 0 && x + size.width() > maxWidth) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        result.positions.append(QPoint(x, y));
        rowHeight = qMax(rowHeight, size.height());
        x += size.width() + spacing;
        totalWidth = qMax(totalWidth, x);
    }
    result.size = QSize(totalWidth, y + rowHeight);
    return result;
}

FlowLayout::FlowLayout(QWidget *parent, int spacing)
    : QLayout(parent)
    , m_spacing(spacing)
{
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

QList<QSize> FlowLayout::itemSizes() const
{
    // An empty item, such as a hidden widget, still gets an entry: setGeometry() looks up sizes by
    // item index.
    QList<QSize> sizes;
    sizes.reserve(m_items.size());
    for (const QLayoutItem *item : m_items)
        sizes.append(item->isEmpty() ? QSize() : item->sizeHint());
    return sizes;
}

int FlowLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return arrangeSubviews(width - m.left() - m.right(), itemSizes(), m_spacing).size.height() + m.top() + m.bottom();
}

QSize FlowLayout::sizeHint() const
{
    // Without a width every item after the first takes a row of its own.
    const QMargins m = contentsMargins();
    return arrangeSubviews(0, itemSizes(), m_spacing).size.grownBy(m);
}

QSize FlowLayout::minimumSize() const
{
    // Any width will do: a narrow one only makes more rows.
    return QSize(0, 0).grownBy(contentsMargins());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const QList<QSize> sizes = itemSizes();
    const Arrangement arrangement = arrangeSubviews(area.width(), sizes, m_spacing);
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_items.at(i)->setGeometry(QRect(area.topLeft() + arrangement.positions.at(i), sizes.at(i)));
}
