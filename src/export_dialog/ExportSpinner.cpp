/*
 * Draws a faint ring with a quarter arc turning over it. An endless animation supplies the angle
 * and requests a repaint for each value; it runs only between the show and hide events, so a
 * hidden spinner causes no repaints.
 */
#include "export_dialog/ExportSpinner.h"

#include <QPainter>
#include <QVariantAnimation>

ExportSpinner::ExportSpinner(int size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_color(0xc4, 0xc6, 0xd0)
    , m_turn(new QVariantAnimation(this))
{
    setFixedSize(size, size);
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(360.0);
    m_turn->setDuration(900);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toReal();
        update();
    });
}

void ExportSpinner::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ExportSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An eighth of the size, but at least 1.5: size 12 gives 1.5, size 32 gives 4.
    const qreal pen = qMax(1.5, m_size / 8.0);
    const QRectF ring = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    QColor faint = m_color;
    faint.setAlphaF(0.25);
    painter.setPen(QPen(faint, pen));
    painter.drawEllipse(ring);
    painter.setPen(QPen(m_color, pen, Qt::SolidLine, Qt::RoundCap));
    // drawArc() takes sixteenths of a degree counted counterclockwise, so the minus sign makes the
    // arc turn clockwise.
    painter.drawArc(ring, int(-m_angle * 16), 90 * 16);
}

void ExportSpinner::showEvent(QShowEvent *)
{
    m_turn->start();
}

void ExportSpinner::hideEvent(QHideEvent *)
{
    m_turn->stop();
}
