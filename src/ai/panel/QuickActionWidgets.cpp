/*
 * Two custom-painted buttons: a wide row with an icon, title, subtitle and optional extras, and a
 * checkable segment with a title over a subtitle. Both draw themselves in paintEvent from the data
 * given at construction and the button's current state. A row does not light up by itself: it
 * reports the pointer through hoverChanged, and its highlight changes only through setHighlighted.
 * Each sizeHint adds up the same fonts and margins that the painting uses, so the two must change
 * together.
 */
#include "ai/panel/QuickActionWidgets.h"

#include "platform/Icons.h"
#include "platform/OutsideText.h"
#include "style/StyleKit.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QColor withAlpha(const char *hex, qreal alpha)
{
    return StyleKit::withAlpha(QColor(QString::fromLatin1(hex)), alpha);
}

QFont systemFont(qreal size, QFont::Weight weight = QFont::Normal)
{
    return StyleKit::pixelFont(size, weight);
}

// Centres the symbol in the box, with `size` in logical pixels and `ratio` the screen's device
// pixel ratio. A 15 px symbol in a 20 px wide box starts 2.5 px from the box's left edge.
void drawSymbol(QPainter &painter, const QString &symbol, const QRectF &box, int size, const QColor &color,
                qreal ratio)
{
    const QPixmap pixmap = Icons::pixmap(symbol, size, color, ratio);
    painter.drawPixmap(QPointF(box.center().x() - size / 2.0, box.center().y() - size / 2.0), pixmap);
}

} // namespace

QuickActionRow::QuickActionRow(const AIQuickAction &action, QString shortcutHint, QWidget *parent)
    : QAbstractButton(parent)
    , m_action(action)
    , m_hint(std::move(shortcutHint))
{
    setAccessibleName(action.title + QStringLiteral(", ") + action.subtitle);
    setToolTip(plainToolTip(action.subtitle));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void QuickActionRow::setHighlighted(bool on)
{
    if (m_highlighted == on)
        return;
    m_highlighted = on;
    update();
}

QSize QuickActionRow::sizeHint() const
{
    // Margin, title line, 1 px gap, subtitle line, margin. paintEvent aligns the title to the top
    // and the subtitle to the bottom of the same box, so in a lower row the two lines would meet.
    return {412, 8 + QFontMetrics(systemFont(14, QFont::Medium)).height() + 1
                     + QFontMetrics(systemFont(11, QFont::Medium)).height() + 8};
}

void QuickActionRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plate = rect().adjusted(4, 0, -4, 0);
    // A row that is both highlighted and focused gets the stronger highlight tint.
    if (m_highlighted || hasFocus()) {
        QPainterPath path;
        path.addRoundedRect(plate, 6, 6);
        painter.fillPath(path, withAlpha("#a9c7ff", m_highlighted ? 0.10 : 0.05));
    }
    const QRectF content = plate.adjusted(16, 8, -16, -8);
    drawSymbol(painter, m_action.icon, QRectF(content.left(), content.top(), 20, content.height()), 15,
               QColor(m_highlighted ? "#a9c7ff" : "#c4c6d0"), devicePixelRatioF());

    // `right` is the edge of the space still free. Each optional part is drawn against it and then
    // moves it left by its own width plus a 12 px gap, so an absent part takes no room. In a 412
    // px wide row the content runs from 20 to 392; a chevron alone moves the edge to 368, which
    // leaves 52 to 368 for the texts.
    qreal right = content.right();
    if (m_action.hasSubActions()) {
        drawSymbol(painter, QStringLiteral("chevron.right"), QRectF(right - 12, content.top(), 12, content.height()),
                   11, withAlpha("#c4c6d0", 0.4), devicePixelRatioF());
        right -= 12 + 12;
    }
    if (!m_hint.isEmpty()) {
        painter.setFont(systemFont(10));
        painter.setPen(QColor("#8a8da8"));
        const qreal w = painter.fontMetrics().horizontalAdvance(m_hint);
        painter.drawText(QRectF(right - w, content.top(), w, content.height()), Qt::AlignVCenter, m_hint);
        right -= w + 12;
    }
    if (m_action.badge) {
        QFont font = systemFont(8, QFont::Bold);
        painter.setFont(font);
        // The badge font has to be set before this measuring. The plate adds 5 px on either side
        // of the text and 2 px above and below it.
        const qreal w = painter.fontMetrics().horizontalAdvance(*m_action.badge) + 10;
        const qreal h = painter.fontMetrics().height() + 4;
        const QRectF badge(right - w, content.center().y() - h / 2, w, h);
        QPainterPath path;
        path.addRoundedRect(badge, 3, 3);
        painter.fillPath(path, withAlpha("#e8b878", 0.14));
        painter.setPen(QColor("#e8b878"));
        painter.drawText(badge, Qt::AlignCenter, *m_action.badge);
        right -= w + 12;
    }

    const qreal textLeft = content.left() + 20 + 12;
    const QRectF textBox(textLeft, content.top(), right - textLeft, content.height());
    painter.setFont(systemFont(14, QFont::Medium));
    painter.setPen(QColor("#e3e2e6"));
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignTop, m_action.title);
    painter.setFont(systemFont(11, QFont::Medium));
    painter.setPen(withAlpha("#c4c6d0", 0.7));
    // The metrics are those of the subtitle font set just above, so a long subtitle ends in an
    // ellipsis before it reaches the parts on the right.
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignBottom,
                     painter.fontMetrics().elidedText(m_action.subtitle, Qt::ElideRight, int(textBox.width())));
}

void QuickActionRow::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    Q_EMIT hoverChanged(true);
}

void QuickActionRow::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    Q_EMIT hoverChanged(false);
}

// The title is kept as the button's own text, which paintEvent reads back; only the symbol,
// subtitle and fill choice need fields here.
QuickActionSegment::QuickActionSegment(QString symbol, const QString &title, QString subtitle, bool filled,
                                       QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(std::move(symbol))
    , m_subtitle(std::move(subtitle))
    , m_filled(filled)
{
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(m_subtitle);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
}

QSize QuickActionSegment::sizeHint() const
{
    return {190, 8 + QFontMetrics(systemFont(11, QFont::DemiBold)).height() + 1
                     + QFontMetrics(systemFont(9)).height() + 8};
}

void QuickActionSegment::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    // These are the unselected colours. A filled selection turns icon and text dark on a pink
    // plate without a border, and an outlined one turns all three pink over a transparent plate.
    QColor icon("#8a8da8"), text = withAlpha("#c4c6d0", 0.7), background(Qt::transparent),
        border = withAlpha("#45474b", 0.4);
    if (selected && m_filled) {
        icon = text = QColor("#3b0038");
        background = QColor("#ffaaf7");
        border = Qt::transparent;
    } else if (selected) {
        icon = text = border = QColor("#ffaaf7");
    }
    // The half-pixel inset puts the 1 px outline on whole pixels and keeps it inside the widget.
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(plate, 8, 8);
    painter.fillPath(path, background);
    // Focus replaces whatever border was chosen, so a filled segment, whose border is transparent,
    // still shows it.
    painter.setPen(QPen(hasFocus() ? QColor("#a9c7ff") : border, 1));
    painter.drawPath(path);

    const QRectF content = plate.adjusted(12, 8, -12, -8);
    drawSymbol(painter, m_symbol, QRectF(content.left(), content.top(), 18, content.height()), 14, icon,
               devicePixelRatioF());
    const QRectF textBox = content.adjusted(18 + 8, 0, 0, 0);
    painter.setPen(text);
    painter.setFont(systemFont(11, QFont::DemiBold));
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignTop, this->text());
    QColor faint = text;
    // Scales the title's own alpha instead of setting a fixed one: 0.7 becomes 0.49 when
    // unselected, and 1.0 becomes 0.7 when selected.
    faint.setAlphaF(text.alphaF() * 0.7f);
    painter.setPen(faint);
    painter.setFont(systemFont(9));
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignBottom, m_subtitle);
}
