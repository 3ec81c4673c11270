/*
 * Paints an antialiased rounded rectangle over the widget's whole area and accepts mouse presses,
 * which QWidget would by default ignore and so pass on to the parent.
 */
#include "platform/RoundedPanel.h"

#include <QMouseEvent>
#include <QPainter>

RoundedPanel::RoundedPanel(qreal radius, const QColor &fill, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_fill(fill)
{
}

void RoundedPanel::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}
