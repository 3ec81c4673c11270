/*
 * Draws a small fixed-size icon button whose colours follow its active, hovered and pressed
 * states, and runs a callback when it is clicked. The state lives in a few members; each change to
 * the icon, the active flag or the hover flag asks for a repaint, and paintEvent() works the
 * colours out afresh through currentBackgroundColor() and currentIconColor(). A click does not
 * switch the active state here: that changes only through setActive().
 */
#include "style/PaneToolbarButton.h"

#include "platform/Icons.h"
#include "style/StyleKit.h"

#include <QPainter>
#include <QPainterPath>

QColor PaneToolbarButtonStyle::backgroundColor(bool isPressed) const
{
    // Active wins over pressed, so an active button keeps its accent tint while held down. In the
    // plain state the colour stays fully transparent, which paintEvent() takes as nothing to fill.
    QColor color = Qt::transparent;
    if (isActive) {
        color = StyleKit::styleAccent();
        color.setAlphaF(0.15);
    } else if (isPressed) {
        color = StyleKit::styleTextPrimary();
        color.setAlphaF(0.10);
    }
    return color;
}

PaneToolbarButton::PaneToolbarButton(const QString &icon, bool isActive, const QColor &activeColor,
                                     const QColor &inactiveColor, const QString &help, std::function<void()> action,
                                     QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_isActive(isActive)
    , m_activeColor(activeColor)
    , m_inactiveColor(inactiveColor)
    , m_action(std::move(action))
{
    setToolTip(help);
    setAccessibleName(help);
    setCursor(Qt::ArrowCursor);
    // Reached with Tab, never taken by a click: the keys typed after a click
    // on Bold or on a pane's maximise button go on into the text.
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            m_action();
    });
}

QColor PaneToolbarButton::iconColor(bool isActive, bool isHovered, const QColor &activeColor,
                                    const QColor &inactiveColor)
{
    if (isActive)
        return activeColor;
    // Hover matters only while inactive; an active button keeps its active colour under the
    // pointer.
    return isHovered ? StyleKit::styleIconBright() : inactiveColor;
}

void PaneToolbarButton::setIconName(const QString &icon)
{
    if (m_icon == icon)
        return;
    m_icon = icon;
    update();
}

void PaneToolbarButton::setActive(bool active)
{
    if (m_isActive == active)
        return;
    m_isActive = active;
    update();
    // Sent after the new state is stored, so a slot that reads the button sees it, and not sent
    // when the value is unchanged.
    Q_EMIT isActiveChanged();
}

QColor PaneToolbarButton::currentIconColor() const
{
    return iconColor(m_isActive, m_isHovered, m_activeColor, m_inactiveColor);
}

QColor PaneToolbarButton::currentBackgroundColor() const
{
    return PaneToolbarButtonStyle{m_isActive}.backgroundColor(isDown());
}

QSize PaneToolbarButton::sizeHint() const
{
    return {PaneToolbarButtonStyle::width, PaneToolbarButtonStyle::height};
}

void PaneToolbarButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = rect();
    const QColor background = currentBackgroundColor();
    if (background.alpha() > 0) {
        QPainterPath path;
        path.addRoundedRect(frame, PaneToolbarButtonStyle::cornerRadius, PaneToolbarButtonStyle::cornerRadius);
        painter.fillPath(path, background);
    }
    // The symbol is drawn as a mask in the state's colour, 12 pt like the label font.
    const int side = 14;
    const QRect iconRect(QPoint(0, 0), QSize(side, side));
    QPixmap mask = Icons::icon(m_icon).pixmap(QSize(side, side), devicePixelRatioF());
    if (!mask.isNull()) {
        QPainter tint(&mask);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // SourceIn keeps the icon's alpha and replaces its colour. The mask's rect is in device
        // pixels while the painter works in logical ones, so at a ratio of 2 a 28 pixel mask gets
        // a fill twice its logical side, and the excess is clipped.
        tint.fillRect(mask.rect(), currentIconColor());
        // Painting on the mask has to finish before the mask itself is drawn.
        tint.end();
        painter.drawPixmap(iconRect.translated(rect().center() - iconRect.center()), mask);
    }
}

void PaneToolbarButton::enterEvent(QEnterEvent *event)
{
    m_isHovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PaneToolbarButton::leaveEvent(QEvent *event)
{
    m_isHovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

bool PaneToolbarButton::hitButton(const QPoint &pos) const
{
    // The whole rectangle takes clicks, including the corners outside the rounded background.
    return rect().contains(pos);
}
