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
    ChromeStyle::setUpMenuButton(*this, help, m_menu);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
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

QSize ChipMenuButton::minimumSizeHint() const
{
    int width = 2 * m_look.horizontalInset;
    for (int i = 0; i < m_parts.size(); ++i) {
        const Part &part = m_parts[i];
        width += (part.symbol.isEmpty() ? QFontMetrics(partFont(part)).horizontalAdvance(QStringLiteral("…"))
                                        : partWidth(part))
            + (i > 0 ? m_look.spacing : 0);
    }
    return {qMin(width, sizeHint().width()), sizeHint().height()};
}

QList<int> ChipMenuButton::fittedWidths(int available) const
{
    QList<int> widths;
    int total = 2 * m_look.horizontalInset;
    for (int i = 0; i < m_parts.size(); ++i) {
        widths.append(partWidth(m_parts[i]));
        total += widths.last() + (i > 0 ? m_look.spacing : 0);
    }
    for (qsizetype i = m_parts.size() - 1; i >= 0 && total > available; --i) {
        if (!m_parts[i].symbol.isEmpty())
            continue;
        const int give = qMin(widths[i], total - available);
        widths[i] -= give;
        total -= give;
    }
    return widths;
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
    const QList<int> widths = fittedWidths(width());
    int x = m_look.horizontalInset;
    for (int i = 0; i < m_parts.size(); ++i) {
        const Part &part = m_parts[i];
        const QColor colour = part.colour.isValid() ? part.colour : m_look.foreground;
        const int w = widths[i];
        if (!part.symbol.isEmpty()) {
            painter.drawPixmap(QPointF(x, (height() - part.size) / 2.0),
                               Icons::pixmap(part.symbol, part.size, colour, devicePixelRatioF()));
        } else {
            const QFont font = partFont(part);
            painter.setFont(font);
            painter.setPen(colour);
            const QString shown = w >= partWidth(part) ? part.text
                                                       : QFontMetrics(font).elidedText(part.text, Qt::ElideRight, w + 1);
            painter.drawText(QRect(x, 0, w + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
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
