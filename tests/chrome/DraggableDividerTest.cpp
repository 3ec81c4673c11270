#include "chrome/DraggableDivider.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>

namespace {

int overrideCursorDepth()
{
    // Pops every cursor to count them, then puts them back.
    int depth = 0;
    QList<Qt::CursorShape> shapes;
    while (QGuiApplication::overrideCursor()) {
        shapes.prepend(QGuiApplication::overrideCursor()->shape());
        QGuiApplication::restoreOverrideCursor();
        ++depth;
    }
    for (Qt::CursorShape shape : shapes)
        QGuiApplication::setOverrideCursor(shape);
    return depth;
}

void sendMouse(QWidget *widget, QEvent::Type type, double globalX, Qt::MouseButtons buttons = Qt::LeftButton)
{
    const QPointF global(globalX, 300);
    const QPointF local = widget->mapFromGlobal(global);
    QMouseEvent event(type, local, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void hover(QWidget *widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), widget->mapToGlobal(QPointF(4, 4)));
        QApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }
}

} // namespace

TEST(DividerDrag, RatioFromTheStartRatioThePointerAndTheMinimums)
{
    const struct
    {
        double totalWidth;
        double startRatio;
        double dx;
        double expected;
    } cases[] = {
        // usable 1200: 490 ≤ editor ≤ 815.
        {1209, 0.5, 0, 600.0 / 1200},
        {1209, 0.5, 100, 700.0 / 1200},
        {1209, 0.5, -50.5, 549.5 / 1200},
        {1209, 0.5, -5000, 490.0 / 1200},
        {1209, 0.5, 5000, 815.0 / 1200},
        {1209, 0.68, 0, 815.0 / 1200}, // a stored ratio beyond the preview's minimum snaps in on the first move
        // usable 800 < 490 + 385: the editor's minimum wins everywhere.
        {809, 0.5, -300, 490.0 / 800},
        {809, 0.5, 0, 490.0 / 800},
        {809, 0.5, 300, 490.0 / 800},
        // usable 400 < 490: the ratio goes above 1 (the layout keeps widths ≥ 0).
        {409, 0.5, 0, 490.0 / 400},
    };
    for (const auto &c : cases) {
        DividerDrag drag;
        drag.totalWidth = c.totalWidth;
        EXPECT_DOUBLE_EQ(drag.ratioAt(c.startRatio, 100, 100 + c.dx), c.expected)
            << c.totalWidth << " " << c.startRatio << " " << c.dx;
    }
}

TEST(DividerDrag, APressBecomesADragAfterAWholePoint)
{
    const struct
    {
        QPointF to;
        bool isDrag;
    } cases[] = {
        {{100, 50}, false}, {{100.6, 50}, false}, {{100, 50.99}, false}, {{100.7, 50.7}, false},
        {{101, 50}, true},  {{99, 50}, true},     {{100.8, 50.8}, true}, {{100, 48}, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DividerDrag::isDrag(QPointF(100, 50), c.to), c.isDrag) << c.to.x() << "," << c.to.y();
}

TEST(DraggableDivider, DragWritesTheRatioReadAtTheFirstMove)
{
    double ratio = 0.5;
    int writes = 0;
    DraggableDivider divider([&] { return ratio; }, [&](double r) {
        ratio = r;
        ++writes;
    });
    divider.setTotalWidth(1209);
    divider.resize(9, 600);

    // A click starts nothing.
    sendMouse(&divider, QEvent::MouseButtonPress, 100);
    sendMouse(&divider, QEvent::MouseMove, 100);
    sendMouse(&divider, QEvent::MouseButtonRelease, 100, Qt::NoButton);
    EXPECT_EQ(writes, 0);
    EXPECT_FALSE(divider.isDragging());
    EXPECT_DOUBLE_EQ(divider.lineOpacity(), 0.15);

    // The ratio changed elsewhere after the press still counts: it is read at
    // the first move, and the drag measures from the press.
    sendMouse(&divider, QEvent::MouseButtonPress, 100);
    ratio = 0.45;
    sendMouse(&divider, QEvent::MouseMove, 160);
    EXPECT_TRUE(divider.isDragging());
    EXPECT_DOUBLE_EQ(divider.lineOpacity(), 0.30);
    EXPECT_DOUBLE_EQ(ratio, (0.45 * 1200 + 60) / 1200);
    sendMouse(&divider, QEvent::MouseMove, 70);
    EXPECT_DOUBLE_EQ(ratio, (0.45 * 1200 - 30) / 1200);
    // A window resize during the drag counts from the next move, start kept.
    divider.setTotalWidth(1009);
    sendMouse(&divider, QEvent::MouseMove, 200);
    EXPECT_DOUBLE_EQ(ratio, (0.45 * 1000 + 100) / 1000);
    sendMouse(&divider, QEvent::MouseButtonRelease, 200, Qt::NoButton);
    EXPECT_FALSE(divider.isDragging());
    EXPECT_DOUBLE_EQ(divider.lineOpacity(), 0.15);
    EXPECT_EQ(writes, 3);
}

TEST(DraggableDivider, ResizeCursorPushedAndPoppedInPairs)
{
    const int before = overrideCursorDepth();
    {
        DraggableDivider divider({}, {});
        hover(&divider, true);
        ASSERT_EQ(overrideCursorDepth(), before + 1);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::SizeHorCursor);
        hover(&divider, true); // an enter without its leave pushes no second cursor
        EXPECT_EQ(overrideCursorDepth(), before + 1);
        hover(&divider, false);
        EXPECT_EQ(overrideCursorDepth(), before);
        hover(&divider, false); // nor does a stray leave pop someone else's
        EXPECT_EQ(overrideCursorDepth(), before);
        hover(&divider, true);
    }
    // Gone while hovered (the split closed under the pointer): popped.
    EXPECT_EQ(overrideCursorDepth(), before);

    DraggableDivider::setResizeCursor(true);
    EXPECT_EQ(overrideCursorDepth(), before + 1);
    DraggableDivider::setResizeCursor(false);
    EXPECT_EQ(overrideCursorDepth(), before);
}
