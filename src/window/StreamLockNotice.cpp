/*
 * A label that paints its own rounded plate behind the text and works out the size it needs within
 * a given width.
 */
#include "window/StreamLockNotice.h"

#include "style/StyleKit.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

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
    setWordWrap(true);
}

QSize StreamLockNotice::sizeWithin(int width) const
{
    const QMargins margins = contentsMargins();
    const int line = fontMetrics().horizontalAdvance(text()) + margins.left() + margins.right() + 1;
    // A text 400 wide asks for 400 + 16 + 16 + 1 = 433; given 300 it takes 300 and the height of
    // the wrapped lines.
    const int shown = std::max(0, std::min(line, width));
    return {shown, heightForWidth(shown)};
}

void StreamLockNotice::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, StyleKit::styleSurfaceHigh());
    // Ended first, because QLabel opens its own painter and a widget takes only one at a time.
    painter.end();
    QLabel::paintEvent(event);
}
