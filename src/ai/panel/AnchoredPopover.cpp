/*
 * Shows a given widget in a popup placed against an anchor control. The constructor fixes the
 * size, which open() relies on to work out the position before showing the popup. Every way of
 * closing ends in hideEvent(), which is why the focus return and the closed() signal sit there and
 * not in the key handler.
 */
#include "ai/panel/AnchoredPopover.h"

#include "style/StyleKit.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

// The anchor is the Qt parent, so deleting it deletes the popover too. Qt::Popup still makes this
// a separate window, which is why open() works in global coordinates.
AnchoredPopover::AnchoredPopover(QWidget *content, const QSize &size, QWidget *anchor)
    : QFrame(anchor, Qt::Popup)
    , m_anchor(anchor)
{
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, StyleKit::styleSurface());
    setPalette(palette);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
    setFixedSize(size);
}

void AnchoredPopover::open()
{
    if (!m_anchor)
        return;
    const QRect anchorRect(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    QPoint topLeft(anchorRect.center().x() - width() / 2, anchorRect.bottom() + 4);
    // Sideways it stays inside the window (and the screen), so a control
    // near the window's edge does not push it past that edge.
    QRect across = m_anchor->window()->geometry();
    QRect area;
    if (const QScreen *screen = m_anchor->screen()) {
        area = screen->availableGeometry();
        across = across.intersected(area);
    }
    // QRect::right() is the last column inside, hence the + 1. With a window from x 100 to 899 and
    // a popover 300 wide, the largest x is 600, and the popover ends at 899. The inner qMax keeps
    // the upper bound from falling below the lower one when the popover is wider than the window;
    // it then starts at the left edge.
    if (!across.isEmpty())
        topLeft.setX(qBound(across.left(), topLeft.x(), qMax(across.left(), across.right() + 1 - width())));
    // Flips above the anchor when there is no room below. On a screen ending at 1079, an anchor
    // from 1000 to 1023 puts a 200 high popover at 1027, which would reach 1227, so it moves to
    // 1000 - 200 - 4 = 796. The outer qMax stops it from leaving the top of the screen.
    if (!area.isEmpty() && topLeft.y() + height() > area.bottom())
        topLeft.setY(qMax(area.top(), anchorRect.top() - height() - 4));
    move(topLeft);
    show();
    activateWindow();
}

void AnchoredPopover::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

void AnchoredPopover::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    // Focus moves before closed() is sent, so a listener that wants it elsewhere has the last
    // word.
    if (m_anchor)
        m_anchor->setFocus(Qt::PopupFocusReason);
    Q_EMIT closed();
}
