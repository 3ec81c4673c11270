#include "chrome/ChipMenuButton.h"

#include "app/PaneToolbarButton.h"
#include "chrome/ChromeStyle.h"
#include "platform/Icons.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>

ChipMenuButton::ChipMenuButton(const QString &help, QWidget *parent)
    : QToolButton(parent)
    , m_menu(new QMenu(this))
{
    setToolTip(help);
    setAccessibleName(help);
    setPopupMode(QToolButton::InstantPopup);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    setMenu(m_menu);
}

void ChipMenuButton::setLabel(const QList<Part> &parts, const Look &look)
{
    m_parts = parts;
    m_look = look;
    updateGeometry();
    update();
}

QString ChipMenuButton::labelText() const
{
    QStringList texts;
    for (const Part &part : m_parts)
        if (!part.text.isEmpty())
            texts << part.text;
    return texts.join(QLatin1Char(' '));
}

QFont ChipMenuButton::partFont(const Part &part) const
{
    QFont font = ChromeStyle::systemFont(part.size, part.weight);
    return font;
}

int ChipMenuButton::partWidth(const Part &part) const
{
    if (!part.symbol.isEmpty())
        return part.size;
    return QFontMetrics(partFont(part)).horizontalAdvance(part.text);
}

QSize ChipMenuButton::sizeHint() const
{
    int width = 2 * m_look.horizontalInset;
    int height = 0;
    for (int i = 0; i < m_parts.size(); ++i) {
        width += partWidth(m_parts[i]) + (i > 0 ? m_look.spacing : 0);
        height = qMax(height, m_parts[i].symbol.isEmpty() ? QFontMetrics(partFont(m_parts[i])).height()
                                                           : m_parts[i].size);
    }
    return {width, qMax(height + 2 * m_look.verticalInset, 18)};
}

void ChipMenuButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(frame, 4, 4);
    painter.fillPath(path, m_look.fill);
    // Pressed (menu open): the pane-bar press tint over the chip.
    const QColor pressed = PaneToolbarButtonStyle{false}.backgroundColor(isDown());
    if (pressed.alpha() > 0)
        painter.fillPath(path, pressed);
    if (m_look.outline.alpha() > 0) {
        painter.setPen(QPen(m_look.outline, 1));
        painter.drawPath(path);
    }
    int x = m_look.horizontalInset;
    for (const Part &part : std::as_const(m_parts)) {
        const QColor colour = part.colour.isValid() ? part.colour : m_look.foreground;
        const int w = partWidth(part);
        if (!part.symbol.isEmpty()) {
            painter.drawPixmap(QPointF(x, (height() - part.size) / 2.0),
                               Icons::pixmap(part.symbol, part.size, colour, devicePixelRatioF()));
        } else {
            painter.setFont(partFont(part));
            painter.setPen(colour);
            painter.drawText(QRect(x, 0, w + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, part.text);
        }
        x += w + m_look.spacing;
    }
}

void ChipMenuButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    Q_EMIT hoveredChanged(true);
    QToolButton::enterEvent(event);
}

void ChipMenuButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    Q_EMIT hoveredChanged(false);
    QToolButton::leaveEvent(event);
}
