/*
 * Shows a document's headings as a clickable list and turns a click into a line number. Headings
 * enter through the sidebar's setHeadings and are kept in the model; the delegate reads level and
 * text from there to size and paint a row, and a click reads the line from the same place. Only a
 * model reset makes the sidebar choose again between the list and the "No headings" label, which
 * is enough because emptiness can't change while the count stays the same.
 */
#include "window/OutlineSidebar.h"

#include "platform/CommandShortcuts.h"
#include "platform/Icons.h"
#include "style/PaneToolbarButton.h"
#include "style/StyleKit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int RowPaddingH = 12;
constexpr int RowPaddingV = 6;
constexpr int RowSpacing = 4;
constexpr int DotSize = 4;
constexpr int ListPadding = 4;

int levelIndex(int level)
{
    // Levels 1 and 2 get slots 0 and 1, and 3 to 6 share slot 2. The lower bound also keeps level
    // 0, which toInt() gives for missing data, inside the array of heights.
    return qBound(0, level - 1, 2);
}

} // namespace

// ---- model -------------------------------------------------------------------

void OutlineModel::setHeadings(const QList<OutlineHeading> &headings)
{
    if (headings.size() != m_headings.size()) {
        beginResetModel();
        m_headings = headings;
        endResetModel();
        return;
    }
    // Same count: only rows whose level or text changed are redrawn; a move
    // to another line shows nowhere.
    int first = -1;
    int last = -1;
    for (int row = 0; row < headings.size(); ++row) {
        const OutlineHeading &before = m_headings.at(row);
        const OutlineHeading &after = headings.at(row);
        if (before.level != after.level || before.text != after.text) {
            if (first < 0)
                first = row;
            // Moves on with every changed row, so one signal spans them all: changes in rows 2 and
            // 5 also repaint 3 and 4.
            last = row;
        }
    }
    // Stored even when no row looks different, so that lineRole gives the new line on the next
    // click. It must come before dataChanged, as views read the new values through data() in
    // response.
    m_headings = headings;
    if (first >= 0)
        Q_EMIT dataChanged(index(first), index(last));
}

int OutlineModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: only the invalid root index has rows, and a heading has no children.
    return parent.isValid() ? 0 : int(m_headings.size());
}

QVariant OutlineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_headings.size())
        return {};
    const OutlineHeading &heading = m_headings.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return heading.text;
    case levelRole:
        return heading.level;
    case lineRole:
        return heading.line;
    default:
        return {};
    }
}

// ---- row ---------------------------------------------------------------------

OutlineRow::OutlineRow(QObject *parent)
    : QStyledItemDelegate(parent)
{
    // Measured once here, so sizeHint() only looks a height up. A font 16 pixels high gives 2 × 6
    // + 16 = 28. Three passes suffice as long as font() treats all levels from 3 on alike.
    for (int level = 1; level <= 3; ++level)
        m_heights[levelIndex(level)] = 2 * RowPaddingV + qMax(QFontMetrics(font(level)).height(), DotSize);
}

QFont OutlineRow::font(int level)
{
    if (level <= 1)
        return StyleKit::pixelFont(13, QFont::DemiBold);
    if (level == 2)
        return StyleKit::pixelFont(12, QFont::Medium);
    return StyleKit::pixelFont(11, QFont::Normal);
}

QColor OutlineRow::dotColor(int level)
{
    // The desktop's standard blue, green and orange, then a secondary label grey.
    switch (level) {
    case 1:
        return QColor(0x0a, 0x84, 0xff);
    case 2:
        return QColor(0x30, 0xd1, 0x58);
    case 3:
        return QColor(0xff, 0x9f, 0x0a);
    // Levels 4 to 6 share this grey and the font of level 3, so only the indent tells them apart.
    default:
        return QColor(235, 235, 245, 153);
    }
}

int OutlineRow::indent(int level)
{
    return level >= 2 ? (level - 1) * 12 : 0;
}

QSize OutlineRow::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return QSize(option.rect.width(), m_heights[levelIndex(index.data(OutlineModel::levelRole).toInt())]);
}

void OutlineRow::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int level = index.data(OutlineModel::levelRole).toInt();
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect rect = option.rect;
    painter->save();
    if (option.state.testFlag(QStyle::State_MouseOver))
        painter->fillRect(rect, StyleKit::withAlpha(StyleKit::styleTextSecondary(), 0.08));

    // Measured from the row's left edge, level 1 has its dot at 12 and its text at 20; level 3
    // adds 24 + 4, which puts them at 40 and 48.
    int x = rect.left() + RowPaddingH;
    if (level >= 2)
        x += indent(level) + RowSpacing;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(dotColor(level));
    painter->drawEllipse(QRectF(x, rect.top() + (rect.height() - DotSize) / 2.0, DotSize, DotSize));
    x += DotSize + RowSpacing;

    const QFont textFont = font(level);
    const QFontMetrics metrics(textFont);
    // QRect::right() is left + width − 1, hence the + 1. A level 2 row 200 pixels wide has its
    // text at 36, leaving 200 − 12 − 36 = 152 for it; a row too narrow gets 0 instead of a
    // negative width.
    const int width = qMax(0, rect.right() + 1 - RowPaddingH - x);
    painter->setFont(textFont);
    painter->setPen(StyleKit::styleTextPrimary());
    painter->drawText(QRect(x, rect.top(), width, rect.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      metrics.elidedText(text, Qt::ElideRight, width));
    painter->restore();
}

// ---- sidebar -----------------------------------------------------------------

OutlineSidebar::OutlineSidebar(QWidget *parent)
    : QWidget(parent)
    , m_model(new OutlineModel(this))
    , m_list(new QListView(this))
    , m_empty(new QLabel(tr("No headings"), this))
{
    setObjectName(QStringLiteral("outlineSidebar"));

    auto *header = new QWidget(this);
    header->setFixedHeight(headerHeight);
    auto *symbol = new QLabel(header);
    symbol->setPixmap(Icons::pixmap(QStringLiteral("list.bullet.indent"), 12, StyleKit::styleTextSecondary(),
                                    devicePixelRatioF()));
    auto *title = new QLabel(tr("Outline"), header);
    title->setFont(StyleKit::pixelFont(12, QFont::DemiBold));
    QPalette secondary = title->palette();
    secondary.setColor(QPalette::WindowText, StyleKit::styleTextSecondary());
    title->setPalette(secondary);
    m_close = new PaneToolbarButton(QStringLiteral("xmark"), false, StyleKit::styleAccent(), StyleKit::styleIconMuted(),
                                    CommandShortcuts::withHint(tr("Hide outline"), ShortcutCommand::toggleOutline),
                                    [this] { Q_EMIT closeRequested(); }, header);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 0, 12, 0);
    headerRow->addWidget(symbol);
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    headerRow->addWidget(m_close);

    m_list->setModel(m_model);
    // A view does not own its delegate, so the list is also made its parent and deletes it.
    m_list->setItemDelegate(new OutlineRow(m_list));
    StyleKit::setUpRowList(*m_list, ListPadding);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        // The line is looked up at the click, not kept in the row, so it is right even after an
        // edit that only moved headings.
        Q_EMIT headingSelected(index.data(OutlineModel::lineRole).toInt());
    });

    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setFont(StyleKit::pixelFont(12, QFont::Normal));
    m_empty->setPalette(secondary);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    column->addWidget(m_list, 1);
    column->addWidget(m_empty, 1);

    connect(m_model, &OutlineModel::modelReset, this, &OutlineSidebar::refreshEmptyState);
    // No reset has been signalled yet, so the first state is set by hand; otherwise the empty list
    // and the label would share the column.
    refreshEmptyState();
}

void OutlineSidebar::setHeadings(const QList<OutlineHeading> &headings)
{
    m_model->setHeadings(headings);
}

void OutlineSidebar::refreshEmptyState()
{
    const bool empty = m_model->rowCount() == 0;
    m_empty->setVisible(empty);
    m_list->setVisible(!empty);
}

void OutlineSidebar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(StyleKit::styleSurface());
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
}

void OutlineSidebar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Q_EMIT shown();
}
