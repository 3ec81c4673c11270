#include "window/StreamLockNotice.h"

#include "style/StyleKit.h"

#include <QPainter>
#include <QPainterPath>

StreamLockNotice::StreamLockNotice(QWidget *parent)
    : QLabel(message, parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = StyleKit::styleFont(11, QFont::Medium);
    font.setPixelSize(11);
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, StyleKit::styleTextSecondary());
    setPalette(colours);
    setContentsMargins(16, 8, 16, 8);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    adjustSize();
}

void StreamLockNotice::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, StyleKit::styleSurfaceHigh());
    painter.end();
    QLabel::paintEvent(event);
}
