/*
 * Paints a capsule button by hand from its text, font, focus state and opacity. The constants
 * below feed both sizeHint and paintEvent, so the space asked for and the space painted follow one
 * set of measures and have to change together.
 */
#include "ai/panel/ChatFollowButton.h"

#include "ai/panel/PanelWidgets.h"
#include "platform/Icons.h"
#include "style/StyleKit.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int paddingX = 8;
constexpr int paddingY = 4;
constexpr int arrowSize = 10;
constexpr int gap = 4;
constexpr int shadow = 4; // room for the shadow around the capsule

} // namespace

ChatFollowButton::ChatFollowButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setText(tr("Follow"));
    setAccessibleName(tr("Follow"));
    setFont(PanelWidgets::systemFont(10, QFont::Medium));
    // Focus comes by keyboard only, so a click leaves it where it was, for example in a text
    // field.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void ChatFollowButton::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

QSize ChatFollowButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int width = paddingX + arrowSize + gap + metrics.horizontalAdvance(text()) + paddingX;
    const int height = paddingY + std::max(arrowSize, metrics.height()) + paddingY;
    // With text 30 wide and 12 high, the capsule is 8 + 10 + 4 + 30 + 8 = 60 by 4 + 12 + 4 = 20,
    // and the widget 68 by 28.
    return {width + 2 * shadow, height + 2 * shadow};
}

void ChatFollowButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Applies to each later draw call, so shadow, fill, arrow and text fade together.
    painter.setOpacity(m_opacity);
    const QRectF capsule = QRectF(rect()).adjusted(shadow, shadow, -shadow, -shadow);
    const qreal radius = capsule.height() / 2;
    // A soft shadow two points down: black at 30 % spread over a few rings.
    painter.setPen(Qt::NoPen);
    // Each ring is about 10 % black; where all three overlap they add up, so the shadow is darkest
    // next to the capsule.
    for (int ring = 3; ring >= 1; --ring) {
        painter.setBrush(QColor(0, 0, 0, 26));
        const QRectF spread = capsule.translated(0, 2).adjusted(-ring, -ring, ring, ring);
        painter.drawRoundedRect(spread, radius + ring, radius + ring);
    }
    painter.setBrush(StyleKit::styleSurfaceHigh());
    painter.drawRoundedRect(capsule, radius, radius);
    if (hasFocus()) {
        painter.setPen(QPen(StyleKit::styleAccent(), 1));
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset centres the one-pixel pen inside the capsule's edge, which keeps
        // the focus ring sharp.
        painter.drawRoundedRect(capsule.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    const QPixmap arrow = Icons::pixmap(QStringLiteral("arrow.down"), arrowSize, StyleKit::styleAccent(),
                                        devicePixelRatioF());
    const qreal x = capsule.left() + paddingX;
    painter.drawPixmap(QPointF(x, capsule.center().y() - arrowSize / 2.0), arrow);
    painter.setPen(StyleKit::styleAccent());
    painter.setFont(font());
    painter.drawText(capsule.adjusted(paddingX + arrowSize + gap, 0, -paddingX, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
}
