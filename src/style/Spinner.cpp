/*
 * Draws a quarter arc turning over a faint full ring, either in the widget itself or into a
 * pixmap. One looping animation, made by makeTurn, supplies the angle; the widget stores it and
 * repaints, and runs the animation just between its show and hide events.
 */
#include "style/Spinner.h"

#include <QPainter>
#include <QPixmap>
#include <QVariantAnimation>

Spinner::Spinner(int size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_color(0xc4, 0xc6, 0xd0)
    , m_turn(makeTurn(this, [this](qreal angle) {
        m_angle = angle;
        update();
    }))
{
    setFixedSize(size, size);
}

QVariantAnimation *Spinner::makeTurn(QObject *owner, std::function<void(qreal angle)> onAngle)
{
    auto *turn = new QVariantAnimation(owner);
    turn->setStartValue(0.0);
    turn->setEndValue(360.0);
    turn->setDuration(turnMs);
    turn->setLoopCount(-1);
    // The owner is both parent and context, so the callback ends with it; whatever else the
    // callback captures must live as long.
    QObject::connect(turn, &QVariantAnimation::valueChanged, owner,
                     [onAngle = std::move(onAngle)](const QVariant &value) { onAngle(value.toReal()); });
    return turn;
}

void Spinner::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_angle, m_color);
}

void Spinner::paint(QPainter &painter, const QRectF &square, qreal angle, const QColor &color)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = qMax(1.5, square.width() / 8.0);
    // A stroke lies half on each side of its path, so this inset keeps it within the square. At 32
    // wide the pen is 4, at 12 it is the minimum 1.5.
    const QRectF ring = square.adjusted(pen, pen, -pen, -pen);
    QColor faint = color;
    faint.setAlphaF(0.25);
    painter.setPen(QPen(faint, pen));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring);
    painter.setPen(QPen(color, pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock; the minus
    // sign makes the turn clockwise.
    painter.drawArc(ring, int(-angle * 16), 90 * 16);
}

QPixmap Spinner::pixmap(int size, qreal scale, qreal angle, const QColor &color, qreal devicePixelRatio)
{
    QPixmap picture(QSize(size, size) * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const qreal side = size * scale;
    // Centres the drawing: size 20 at scale 0.6 gives side 12 and inset 4, in logical pixels.
    const qreal inset = (size - side) / 2;
    paint(painter, QRectF(inset, inset, side, side), angle, color);
    return picture;
}

void Spinner::showEvent(QShowEvent *)
{
    m_turn->start();
}

void Spinner::hideEvent(QHideEvent *)
{
    m_turn->stop();
}
