#pragma once

#include <QPointF>
#include <QWidget>

#include <functional>

// The drag arithmetic of the split divider, without a widget: where the
// editor's share of the usable width goes for a pointer at `x`.
struct DividerDrag
{
    double totalWidth = 0;     // editor + divider + preview
    double minEditorWidth = 490;
    double minPreviewWidth = 385;
    double hitAreaWidth = 9;

    double usableWidth() const { return totalWidth - hitAreaWidth; }
    // The ratio for a drag that began at `startX` with `startRatio` and is now
    // at `x`. The preview minimum is applied first and the editor's last, so
    // the editor keeps its minimum when the area is too narrow for both (the
    // ratio can then exceed 1; the window's layout never gives a pane a
    // negative width).
    double ratioAt(double startRatio, double startX, double x) const;
    // A press becomes a drag once the pointer has moved a whole point; less
    // is a click and changes nothing.
    static bool isDrag(const QPointF &from, const QPointF &to);
};

// The vertical divider between editor and preview in the split view: a
// 9-wide transparent strip with a 1-wide line in its middle. Dragging it
// writes the window's split ratio on every move; hovering shows the
// left-right resize cursor.
class DraggableDivider : public QWidget
{
    Q_OBJECT

public:
    // `splitRatio` reads the window's ratio when a drag starts; `setSplitRatio`
    // writes it on every move.
    DraggableDivider(std::function<double()> splitRatio, std::function<void(double)> setSplitRatio,
                     QWidget *parent = nullptr);
    ~DraggableDivider() override;

    void setSplitRatioBinding(std::function<double()> splitRatio, std::function<void(double)> setSplitRatio);
    void setTotalWidth(double width) { m_drag.totalWidth = width; }
    const DividerDrag &drag() const { return m_drag; }
    bool isDragging() const { return m_isDragging; }
    // The line's opacity: 30 % while dragging, else 15 %.
    double lineOpacity() const { return m_isDragging ? 0.30 : 0.15; }

    // Pushes (hovering) or pops the left-right resize cursor; the divider and
    // the side column's resize handle call it from their hover handlers.
    static void setResizeCursor(bool hovering);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setHovering(bool hovering);

    std::function<double()> m_splitRatio;
    std::function<void(double)> m_setSplitRatio;
    DividerDrag m_drag;
    bool m_isPressed = false;
    bool m_isDragging = false;
    bool m_cursorPushed = false;
    QPointF m_pressPosition; // global
    double m_dragStartRatio = 0;
    double m_dragStartX = 0;
};
