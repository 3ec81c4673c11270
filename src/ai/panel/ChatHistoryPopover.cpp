/*
 * Shows the stored conversations in a list with a count above and a "New Chat" button below. One
 * delegate paints the rows, and an event filter on the list and its viewport turns mouse and
 * keyboard input into choosing or deleting. Both sides share the hovered conversation's id and the
 * rectangles from rowGeometry, so the trash icon is clickable where it is drawn. Choosing a row or
 * starting a chat goes to the chat view model and then emits finished. Pinning and deleting go to
 * the store, and the list follows when the model reloads.
 */
#include "ai/panel/ChatHistoryPopover.h"

#include "ai/engine/AIChatViewModel.h"
#include "ai/engine/ConversationManager.h"
#include "ai/panel/ChatHistoryModel.h"
#include "ai/panel/PanelWidgets.h"
#include "platform/Icons.h"
#include "style/StyleKit.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>

using namespace PanelWidgets;

namespace {

constexpr int padX = 12;
constexpr int padY = 8;
constexpr int rowGap = 2; // between rows
constexpr int dotSize = 6;
constexpr int spacing = 8;
constexpr int pinSize = 8;
constexpr int trashSize = 10;

// The fonts are function statics, built on first use and then reused, since painting and measuring
// ask for them for each row.
const QFont &documentFont()
{
    static const QFont font = systemFont(9, QFont::Medium);
    return font;
}

const QFont &titleFont(bool active)
{
    static const QFont semibold = systemFont(12, QFont::DemiBold);
    static const QFont medium = systemFont(12, QFont::Medium);
    return active ? semibold : medium;
}

const QFont &dateFont()
{
    static const QFont font = systemFont(10);
    return font;
}

// Where the parts of one row sit; paint, hit tests and tooltips share it.
struct RowGeometry
{
    QRect background;
    QRect dot;
    QRect text;
    QRect pin;
    QRect trash;
};

// Lays the row out from both ends: the dot from the left, trash and then pin from the right, and
// the text takes what remains. For a row 300 wide starting at 0, the dot is at 12 and the text
// starts at 12 + 6 + 8 = 26. Hovered and pinned, the trash is at 278 and the pin at 262, so the
// text ends at 254 and is 228 wide; with neither it ends at 288 and is 262 wide.
RowGeometry rowGeometry(const QRect &rect, bool pinned, bool hovered)
{
    RowGeometry g;
    // Half the gap goes above and the rest below, so the two parts add up to rowGap even if it
    // becomes odd.
    g.background = rect.adjusted(0, rowGap / 2, 0, -(rowGap - rowGap / 2));
    const QRect inner = g.background.adjusted(padX, padY, -padX, -padY);
    const int middle = inner.center().y();
    g.dot = QRect(inner.left(), middle - dotSize / 2, dotSize, dotSize);
    // QRect::right() is the last pixel inside the rectangle, hence the + 1 here and for the dot
    // below, to get the edge just past it.
    int right = inner.right() + 1;
    if (hovered) {
        g.trash = QRect(right - trashSize, middle - trashSize / 2, trashSize, trashSize);
        right = g.trash.left() - spacing;
    }
    if (pinned) {
        g.pin = QRect(right - pinSize, middle - pinSize / 2, pinSize, pinSize);
        right = g.pin.left() - spacing;
    }
    const int textLeft = g.dot.right() + 1 + spacing;
    // A very narrow row gives an empty text column instead of a negative width.
    g.text = QRect(textLeft, inner.top(), qMax(0, right - textLeft), inner.height());
    return g;
}

// Paints the rows the history lists; a widget per row would cost the popover
// its opening time over a long history.
class HistoryRowDelegate : public QStyledItemDelegate
{
public:
    HistoryRowDelegate(const ChatHistoryPopover &popover, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_popover(popover)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool hasDocument = !index.data(ChatHistoryModel::DocumentNameRole).toString().isEmpty();
        // Measured with the semibold title font whether or not the row is active, so a row keeps
        // its height when it becomes active. The terms must match the lines and one-pixel gaps
        // that paint steps through.
        int height = padY + QFontMetrics(titleFont(true)).height() + 1 + QFontMetrics(dateFont()).height() + padY;
        // The document line is at least 8 high, the size of its icon, even if the font is smaller.
        if (hasDocument)
            height += qMax(QFontMetrics(documentFont()).height(), 8) + 1;
        return {option.rect.width(), height + rowGap};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool active = index.data(ChatHistoryModel::ActiveRole).toBool();
        const bool pinned = index.data(ChatHistoryModel::PinnedRole).toBool();
        // Keyboard focus tints the row like hovering does, but the geometry below asks only for
        // the pointer, so a focused row shows no trash icon.
        const bool hovered = isHovered(index) || (option.state & QStyle::State_HasFocus);
        const RowGeometry g = rowGeometry(option.rect, pinned, isHovered(index));
        // Icons are requested at the device's pixel ratio, so they stay sharp on high-density
        // screens.
        const qreal ratio = painter->device()->devicePixelRatioF();

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (active)
            painter->fillRect(g.background, StyleKit::withAlpha(StyleKit::styleAccent(), 0.15));
        else if (hovered)
            painter->fillRect(g.background, StyleKit::withAlpha(StyleKit::styleTextPrimary(), 0.05));

        painter->setPen(Qt::NoPen);
        painter->setBrush(index.data(ChatHistoryModel::ModelColorRole).value<QColor>());
        painter->drawEllipse(QRectF(g.dot));

        // The text column: document, title, date and model, top to bottom.
        const int textHeight = sizeHint(option, index).height() - rowGap - 2 * padY;
        int y = g.text.top() + (g.text.height() - textHeight) / 2;
        const QString document = index.data(ChatHistoryModel::DocumentNameRole).toString();
        if (!document.isEmpty()) {
            const QColor colour = StyleKit::withAlpha(StyleKit::styleAccent(), 0.7);
            const int lineHeight = qMax(QFontMetrics(documentFont()).height(), 8);
            painter->drawPixmap(QPoint(g.text.left(), y + (lineHeight - 8) / 2),
                                Icons::pixmap(QStringLiteral("doc.text"), 8, colour, ratio));
            const int nameLeft = g.text.left() + 8 + 3;
            drawLine(painter, document, documentFont(), colour,
                     QRect(nameLeft, y, g.text.right() + 1 - nameLeft, lineHeight));
            y += lineHeight + 1;
        }
        const QFont &title = titleFont(active);
        // The line height comes from the semibold font even for a medium title, in step with
        // sizeHint.
        const int titleHeight = QFontMetrics(titleFont(true)).height();
        drawLine(painter, index.data(Qt::DisplayRole).toString(), title, StyleKit::styleTextPrimary(),
                 QRect(g.text.left(), y, g.text.width(), titleHeight));
        y += titleHeight + 1;

        const QColor muted = StyleKit::withAlpha(StyleKit::styleTextSecondary(), 0.5);
        const QFontMetrics dateMetrics(dateFont());
        const QString date = index.data(ChatHistoryModel::DateTextRole).toString();
        QRect line(g.text.left(), y, g.text.width(), dateMetrics.height());
        drawLine(painter, date, dateFont(), muted, line);
        const QVariant model = index.data(ChatHistoryModel::ModelNameRole);
        if (!model.isNull() && !model.toString().isEmpty()) {
            const QString dot = QStringLiteral("\u00b7");
            // Moving the left edge keeps the right one, so each piece gets the width that is left
            // and the model name is the one shortened at the end. With a date 40 wide and the line
            // starting at 26, the dot is drawn at 70.
            line.setLeft(line.left() + dateMetrics.horizontalAdvance(date) + 4);
            drawLine(painter, dot, dateFont(), muted, line);
            line.setLeft(line.left() + dateMetrics.horizontalAdvance(dot) + 4);
            drawLine(painter, model.toString(), dateFont(), muted, line);
        }

        if (pinned) {
            // The pin is tilted about its own centre. The inner save and restore keep that
            // rotation away from the trash icon, which is drawn next.
            painter->save();
            painter->translate(QRectF(g.pin).center());
            painter->rotate(45);
            painter->drawPixmap(QPointF(-pinSize / 2.0, -pinSize / 2.0),
                                Icons::pixmap(QStringLiteral("pin.fill"), pinSize, StyleKit::styleTextSecondary(), ratio));
            painter->restore();
        }
        if (!g.trash.isNull()) {
            painter->drawPixmap(g.trash.topLeft(), Icons::pixmap(QStringLiteral("trash"), trashSize,
                                                                 StyleKit::withAlpha(StyleKit::styleError(), 0.7), ratio));
        }
        painter->restore();
    }

    // Only the trash icon has a tooltip. Any other help event hides a tooltip still showing and
    // counts as handled, so the base class does not show one of its own.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        if (event->type() == QEvent::ToolTip && isHovered(index)) {
            const RowGeometry g = rowGeometry(option.rect, index.data(ChatHistoryModel::PinnedRole).toBool(), true);
            // Three pixels on each side turn the 10-pixel icon into a 16-pixel target. The release
            // handler in eventFilter uses the same margin; keep the two equal so that the tooltip
            // appears where a click deletes.
            if (g.trash.adjusted(-3, -3, 3, 3).contains(event->pos())) {
                QToolTip::showText(event->globalPos(), tr("Delete conversation"), view->viewport(), g.trash);
                return true;
            }
        }
        QToolTip::hideText();
        return true;
    }

private:
    // The delegate has no Q_OBJECT of its own, so its strings are looked up in the popover's
    // translation context.
    static QString tr(const char *text) { return ChatHistoryPopover::tr(text); }

    bool isHovered(const QModelIndex &index) const
    {
        // Compared by id and not by row, so the highlight stays with its conversation when rows
        // move. With nothing hovered the optional is empty and equals no id.
        return m_popover.hoveredChatID() == index.data(ChatHistoryModel::IdRole).toUuid();
    }

    static void drawLine(QPainter *painter, const QString &text, const QFont &font, const QColor &colour,
                         const QRect &rect)
    {
        painter->setFont(font);
        painter->setPen(colour);
        // Elided to the rectangle's width, so long titles end in an ellipsis instead of running
        // under the icons.
        const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width());
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

    const ChatHistoryPopover &m_popover;
};

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    // The line is just a one-pixel frame filled with its palette's window colour, which a widget
    // paints only with autoFillBackground on.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, StyleKit::withAlpha(StyleKit::styleBorder(), 0.6));
    line->setPalette(palette);
    return line;
}

} // namespace

ChatHistoryPopover::ChatHistoryPopover(ConversationManager *conversations, AIChatViewModel &chat, QWidget *parent)
    : QWidget(parent)
    , m_conversations(conversations)
    , m_chat(chat)
    , m_model(new ChatHistoryModel(conversations, chat, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 12, 12);
    header->addWidget(plainLabel(tr("Conversations"), systemFont(13, QFont::DemiBold), StyleKit::styleTextPrimary(), this));
    header->addStretch(1);
    m_badge = plainLabel({}, systemFont(11), StyleKit::styleTextSecondary(), this);
    // The style sheet below selects the label by this name, so the two have to change together.
    m_badge->setObjectName(QStringLiteral("historyCount"));
    m_badge->setStyleSheet(QStringLiteral("#historyCount { background: %1; border-radius: 8px; padding: 2px 6px; }")
                               .arg(css(StyleKit::styleTextSecondary(), 0.15)));
    header->addWidget(m_badge);
    column->addLayout(header);
    column->addWidget(divider(this));

    m_list = new QListView(this);
    StyleKit::setUpRowList(*m_list, 4);
    m_list->setFocusPolicy(Qt::StrongFocus); // arrows and Return choose a row
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setAccessibleName(tr("Conversations"));
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The delegate keeps a reference to this popover for the hover state. It is a child of the
    // list, which is a child of the popover, so it does not outlive what it refers to.
    m_list->setItemDelegate(new HistoryRowDelegate(*this, m_list));
    m_list->setModel(m_model);
    // Two filters are needed because Qt delivers mouse events to the viewport and key events to
    // the list itself.
    m_list->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);
    column->addWidget(m_list, 1);
    column->addWidget(divider(this));

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(12, 12, 12, 12);
    m_newChat = new QPushButton(tr("New Chat"), this);
    m_newChat->setFlat(true);
    m_newChat->setCursor(Qt::PointingHandCursor);
    m_newChat->setFont(systemFont(11));
    m_newChat->setIcon(QIcon(Icons::pixmap(QStringLiteral("plus.message"), 11, StyleKit::styleAccent(),
                                           devicePixelRatioF())));
    m_newChat->setIconSize(QSize(11, 11));
    m_newChat->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent;"
                                            " padding: 0; } QPushButton:focus { text-decoration: underline; }")
                                 .arg(css(StyleKit::styleAccent())));
    connect(m_newChat, &QPushButton::clicked, this, [this] {
        m_chat.newConversation();
        Q_EMIT finished();
    });
    footer->addWidget(m_newChat);
    footer->addStretch(1);
    column->addLayout(footer);

    connect(m_list, &QListView::customContextMenuRequested, this, [this](const QPoint &pos) {
        QModelIndex index = m_list->indexAt(pos);
        // A request that hits no row, such as one from the keyboard, falls back to the current
        // row; without one there is no menu.
        if (!index.isValid())
            index = m_list->currentIndex();
        if (!index.isValid())
            return;
        QMenu *menu = contextMenu(index.row());
        menu->exec(m_list->viewport()->mapToGlobal(pos));
        // exec returns once the menu has closed. The menu is a child of the popover, so without
        // this each one opened would stay until the popover goes.
        menu->deleteLater();
    });
    connect(m_model, &ChatHistoryModel::countChanged, this, &ChatHistoryPopover::refreshBadge);
    // Connected after setModel, so the view has handled the reset by the time this asks it for the
    // row. Changes made in place need no such step, because they leave each id in its row.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // The row under the pointer changed with the list.
        const QModelIndex under = m_list->indexAt(m_list->viewport()->mapFromGlobal(QCursor::pos()));
        // The pointer may be anywhere on the screen when the list changes, so a row counts only if
        // the pointer is within the viewport.
        const bool inside = m_list->viewport()->rect().contains(m_list->viewport()->mapFromGlobal(QCursor::pos()));
        setHovered(inside && under.isValid() ? std::optional(m_model->idAt(under.row())) : std::nullopt);
    });
    // The model filled itself in its constructor, before countChanged was connected, so the first
    // count has to be fetched here.
    refreshBadge();
}

void ChatHistoryPopover::refreshBadge()
{
    m_badge->setText(QString::number(m_model->rowCount()));
}

// Answers only for the hovered row, the one whose trash icon is painted; other rows give a null
// rectangle. The result is in viewport coordinates, like the mouse positions it is tested against.
QRect ChatHistoryPopover::trashRect(int row) const
{
    const QModelIndex index = m_model->index(row);
    if (!index.isValid() || m_hoveredChatID != m_model->idAt(row))
        return {};
    return rowGeometry(m_list->visualRect(index), m_model->isPinned(row), true).trash;
}

QMenu *ChatHistoryPopover::contextMenu(int row)
{
    // The actions capture the id, not the row: the list may reload while the menu is open, and the
    // same row could then hold another conversation.
    const QUuid id = m_model->idAt(row);
    auto *menu = new QMenu(this);
    const bool pinned = m_model->isPinned(row);
    const QColor iconColour = StyleKit::styleTextSecondary();
    menu->addAction(QIcon(Icons::pixmap(pinned ? QStringLiteral("pin.slash") : QStringLiteral("pin"), 12, iconColour,
                                        devicePixelRatioF())),
                    pinned ? tr("Unpin") : tr("Pin"), this, [this, id] {
                        if (m_conversations)
                            m_conversations->togglePin(id);
                    });
    menu->addSeparator();
    menu->addAction(QIcon(Icons::pixmap(QStringLiteral("trash"), 12, StyleKit::styleError(), devicePixelRatioF())),
                    tr("Delete"), this, [this, id] {
                        if (m_conversations)
                            m_conversations->deleteConversation(id);
                    });
    return menu;
}

void ChatHistoryPopover::setHovered(const std::optional<QUuid> &id)
{
    if (m_hoveredChatID == id)
        return;
    m_hoveredChatID = id;
    // Repaints all visible rows, since the one losing the highlight and the one gaining it both
    // change, including the width of their text.
    m_list->viewport()->update();
}

void ChatHistoryPopover::choose(int row)
{
    const QUuid id = m_model->idAt(row);
    // A row that no longer exists gives a null id, and then the chat stays as it is and finished
    // is not emitted.
    if (id.isNull())
        return;
    m_chat.switchToConversation(id);
    Q_EMIT finished();
}

// Leaves the rows alone and does not emit finished, so the popover can stay open for further
// deletions; the model drops the row when the store reports its change.
void ChatHistoryPopover::remove(int row)
{
    const QUuid id = m_model->idAt(row);
    if (!id.isNull() && m_conversations)
        m_conversations->deleteConversation(id); // at once: no confirmation
}

bool ChatHistoryPopover::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Return chooses the current row and is consumed here. Other keys, such as the arrows,
            // go on to the list, which moves the current row itself.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_list->currentIndex().isValid()) {
                choose(m_list->currentIndex().row());
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched != m_list->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        const QModelIndex index = m_list->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        // Between or below the rows there is no index, and the highlight is cleared. The event is
        // not consumed, so the view still receives it.
        setHovered(index.isValid() ? std::optional(m_model->idAt(index.row())) : std::nullopt);
        break;
    }
    case QEvent::Leave:
        setHovered(std::nullopt);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Left presses are swallowed so that the view does not start its own selection or drag;
        // the action happens on release. Other buttons pass through to the view.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            return true;
        break;
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        const QPoint pos = mouse->position().toPoint();
        const QModelIndex index = m_list->indexAt(pos);
        // Letting go over empty space does nothing, which lets the user cancel a press by dragging
        // off the rows.
        if (!index.isValid())
            return true;
        // The pointer is over the row it releases on, so that row is hovered.
        setHovered(m_model->idAt(index.row()));
        if (trashRect(index.row()).adjusted(-3, -3, 3, 3).contains(pos))
            remove(index.row());
        else
            choose(index.row());
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
