/*
 * Draws a tinted symbol in the middle of a button of fixed size. The constructor stores the look,
 * and paintEvent() fetches the pixmap from Icons at the widget's pixel ratio.
 */
#include "vault/graph/GraphIconButton.h"

#include "platform/Icons.h"

#include <QPainter>

GraphIconButton::GraphIconButton(const QString &symbol, int iconSize, const QColor &tint, int padding,
                                 const QString &help, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_iconSize(iconSize)
    , m_tint(tint)
    , m_padding(padding)
{
    setToolTip(help);
    setAccessibleName(help);
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize GraphIconButton::sizeHint() const
{
    return {m_iconSize + 2 * m_padding, m_iconSize + 2 * m_padding};
}

void GraphIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor tint = m_tint;
    // While pressed, an alpha of 0.5 becomes 0.8; the cap keeps 0.9 from passing 1.
    if (isDown())
        tint.setAlphaF(std::min(1.0f, tint.alphaF() + 0.3f));
    const QPixmap pixmap = Icons::pixmap(m_symbol, m_iconSize, tint, devicePixelRatioF());
    painter.drawPixmap((width() - m_iconSize) / 2, (height() - m_iconSize) / 2, pixmap);
}
