/*
 * Paints a menu button itself from either a symbol or a text label, with the popup menu owned as
 * its child. Each setter clears the other label, then asks for a new layout and a repaint, since
 * both the size and the drawing follow from which label is set.
 */
#include "chrome/PaneBarMenuButton.h"

#include "chrome/ChromeStyle.h"
#include "platform/Icons.h"
#include "style/PaneToolbarButton.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>

PaneBarMenuButton::PaneBarMenuButton(const QString &help, QWidget *parent)
    : QToolButton(parent)
    , m_menu(new QMenu(this))
{
    ChromeStyle::setUpMenuButton(*this, help, m_menu);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PaneBarMenuButton::setSymbol(const QString &symbol, const QColor &colour)
{
    m_symbol = symbol;
    // sizeHint() looks only at the text, so a leftover one would keep the button wide under a
    // symbol.
    m_labelText.clear();
    m_colour = colour;
    updateGeometry();
    update();
}

void PaneBarMenuButton::setLabelText(const QString &text, const QFont &font, const QColor &colour)
{
    // paintEvent() tries the symbol first, so a leftover one would hide the text.
    m_symbol.clear();
    m_labelText = text;
    m_labelFont = font;
    m_colour = colour;
    updateGeometry();
    update();
}

QSize PaneBarMenuButton::sizeHint() const
{
    // Sized to the label, never smaller than the pane-bar button frame.
    int width = PaneToolbarButtonStyle::width;
    // A text 30 pixels wide asks for 40, leaving 5 on each side once centred, unless the frame
    // width is larger.
    if (!m_labelText.isEmpty())
        width = qMax(width, QFontMetrics(m_labelFont).horizontalAdvance(m_labelText) + 10);
    return {width, PaneToolbarButtonStyle::height};
}

void PaneBarMenuButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inactive pane-bar style: a fill only while pressed (or open).
    const QColor background = PaneToolbarButtonStyle{false}.backgroundColor(isDown());
    if (background.alpha() > 0) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), PaneToolbarButtonStyle::cornerRadius, PaneToolbarButtonStyle::cornerRadius);
        painter.fillPath(path, background);
    }
    if (!m_symbol.isEmpty()) {
        const int side = 14;
        painter.drawPixmap(QPointF((width() - side) / 2.0, (height() - side) / 2.0),
                           Icons::pixmap(m_symbol, side, m_colour, devicePixelRatioF()));
    } else if (!m_labelText.isEmpty()) {
        painter.setFont(m_labelFont);
        painter.setPen(m_colour);
        painter.drawText(rect(), Qt::AlignCenter, m_labelText);
    }
}
