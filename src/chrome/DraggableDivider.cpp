/*
 * Lets the user drag the boundary between two panes and shows a resize cursor over it. A press
 * stores the global pointer position; the first move at least one pixel away from it starts the
 * drag and reads the current ratio. That move and the later ones pass a ratio computed by
 * DividerDrag to the setter. The total width has to be set beforehand, or moves write nothing.
 */
#include "chrome/DraggableDivider.h"

#include "chrome/ChromeStyle.h"
#include "style/StyleKit.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

double DividerDrag::ratioAt(double startRatio, double startX, double x) const
{
    const double usable = usableWidth();
    const double proposed = startRatio * usable + (x - startX);
    // With a total of 1009 the usable width is 1000. A drag from ratio 0.5 by 200 to the right
    // proposes 700, the preview minimum cuts it to 615 and the result is 0.615. At a usable width
    // of 800 the cap of 415 is raised to 490, which gives 0.6125.
    double editorWidth = std::min(proposed, usable - minPreviewWidth);
    editorWidth = std::max(editorWidth, minEditorWidth);
    return editorWidth / usable;
}

bool DividerDrag::isDrag(const QPointF &from, const QPointF &to)
{
    return std::hypot(to.x() - from.x(), to.y() - from.y()) >= 1.0;
}

DraggableDivider::DraggableDivider(std::function<double()> splitRatio, std::function<void(double)> setSplitRatio,
                                   QWidget *parent)
    : QWidget(parent)
    , m_splitRatio(std::move(splitRatio))
    , m_setSplitRatio(std::move(setSplitRatio))
{
    setAttribute(Qt::WA_Hover);
    setFixedWidth(int(m_drag.hitAreaWidth));
}

void DraggableDivider::setSplitRatioBinding(std::function<double()> splitRatio,
                                            std::function<void(double)> setSplitRatio)
{
    m_splitRatio = std::move(splitRatio);
    m_setSplitRatio = std::move(setSplitRatio);
}

DraggableDivider::~DraggableDivider()
{
    // A divider that goes while hovered (the split closes under the pointer)
    // gives its cursor back.
    setHovering(false);
}

void DraggableDivider::setResizeCursor(bool hovering)
{
    // Qt keeps override cursors on a stack, so a call with true needs exactly one with false; an
    // extra pop would remove a cursor pushed by other code.
    if (hovering)
        QGuiApplication::setOverrideCursor(Qt::SizeHorCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void DraggableDivider::setHovering(bool hovering)
{
    // Enter and leave can arrive unpaired (hidden while hovered, leave after
    // a grab); the stack only ever holds one cursor of ours.
    if (m_cursorPushed == hovering)
        return;
    m_cursorPushed = hovering;
    setResizeCursor(hovering);
}

QSize DraggableDivider::sizeHint() const
{
    return {int(m_drag.hitAreaWidth), 0};
}

void DraggableDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor line = ChromeStyle::withOpacity(StyleKit::styleTextPrimary(), lineOpacity());
    // At a width of 9 the line starts at 4, leaving 4 clear on both sides.
    const qreal x = (width() - 1) / 2.0;
    painter.fillRect(QRectF(x, 0, 1, height()), line);
}

void DraggableDivider::enterEvent(QEnterEvent *event)
{
    setHovering(true);
    QWidget::enterEvent(event);
}

void DraggableDivider::leaveEvent(QEvent *event)
{
    setHovering(false);
    QWidget::leaveEvent(event);
}

void DraggableDivider::hideEvent(QHideEvent *event)
{
    setHovering(false);
    QWidget::hideEvent(event);
}

void DraggableDivider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_isPressed = true;
    m_pressPosition = event->globalPosition();
    event->accept();
}

void DraggableDivider::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_isPressed)
        return QWidget::mouseMoveEvent(event);
    // Global coordinates are needed because the divider itself moves as the ratio changes, and
    // positions relative to it would shift along.
    const QPointF position = event->globalPosition();
    if (!m_isDragging) {
        if (!DividerDrag::isDrag(m_pressPosition, position))
            return;
        m_isDragging = true;
        // The ratio is read now, not at the press, so a value changed
        // elsewhere since the last drag counts.
        m_dragStartRatio = m_splitRatio ? m_splitRatio() : 0.5;
        // The start is the press point, not the point where the drag was recognised, so the
        // distance covered before that counts too.
        m_dragStartX = m_pressPosition.x();
        update();
    }
    // ratioAt divides by this width. Before a total width is set it is 0 - 9 = -9.
    if (m_drag.usableWidth() <= 0)
        return;
    if (m_setSplitRatio)
        m_setSplitRatio(m_drag.ratioAt(m_dragStartRatio, m_dragStartX, position.x()));
    event->accept();
}

void DraggableDivider::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_isPressed = false;
    if (m_isDragging) {
        m_isDragging = false;
        update();
    }
    event->accept();
}
