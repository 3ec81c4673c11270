/*
 * Fits rectangles into a screen's free area. One function moves a live widget, taking the area
 * from its screen; the other only computes, from a saved place and the areas its caller passes,
 * and touches no window. Both clamp the right and bottom edges before the left and top, so the
 * later clamps win.
 */
#include "style/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace WindowPlacement {

void centreOn(QWidget &window, const QWidget *parent)
{
    const QWidget *anchor = parent ? parent->window() : nullptr;
    QScreen *screen = anchor ? anchor->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect around = anchor && anchor->isVisible() ? anchor->frameGeometry() : area;
    // The frame is not known before the first show: the client size stands in.
    QRect placed(QPoint(), window.frameGeometry().size().expandedTo(window.size()));
    placed.moveCenter(around.center());
    // For a window larger than the area this order decides which part hangs over: the left and top
    // edges are set last, so they stay inside.
    placed.moveRight(qMin(placed.right(), area.right()));
    placed.moveBottom(qMin(placed.bottom(), area.bottom()));
    placed.moveLeft(qMax(placed.left(), area.left()));
    placed.moveTop(qMax(placed.top(), area.top()));
    window.move(placed.topLeft());
}

Frame keptOnScreen(const Frame &saved, const QList<QRect> &areas, QSize minimumClient)
{
    if (areas.isEmpty())
        return saved;
    QRect client = saved.client;
    // Growing keeps the top-left corner, and comes first so the overlap below is measured with the
    // enlarged client.
    client.setSize(client.size().expandedTo(minimumClient));
    const QRect given = saved.frame.contains(saved.client) ? saved.frame : saved.client;
    // A client left of 108 in a frame left of 100 gives a left border of 8; the fallback above
    // makes all four 0.
    const QMargins border(saved.client.left() - given.left(), saved.client.top() - given.top(),
                          given.right() - saved.client.right(), given.bottom() - saved.client.bottom());

    QRect area = areas.constFirst();
    qint64 most = 0;
    for (const QRect &candidate : areas) {
        const QRect shared = candidate.intersected(client.marginsAdded(border));
        // 64-bit, so the product of two int sides cannot overflow. On equal overlap the earlier
        // area stays.
        const qint64 overlap = qint64(shared.width()) * shared.height();
        if (!shared.isEmpty() && overlap > most) {
            most = overlap;
            area = candidate;
        }
    }

    // Shrunk to the area, but never below the client's minimum.
    QRect frame = client.marginsAdded(border);
    // With an area 1000 wide, a minimum of 1100 and borders of 8 each, a frame of 1200 is cut to
    // 1000, then raised to 1116.
    frame.setWidth(qMax(qMin(frame.width(), area.width()), minimumClient.width() + border.left() + border.right()));
    frame.setHeight(
        qMax(qMin(frame.height(), area.height()), minimumClient.height() + border.top() + border.bottom()));
    // The title bar stays reachable first: the top-left corner wins where the
    // frame is larger than the area.
    frame.moveRight(qMin(frame.right(), area.right()));
    frame.moveBottom(qMin(frame.bottom(), area.bottom()));
    frame.moveLeft(qMax(frame.left(), area.left()));
    frame.moveTop(qMax(frame.top(), area.top()));
    return {frame, frame.marginsRemoved(border)};
}

} // namespace WindowPlacement
