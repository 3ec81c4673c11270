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
    placed.moveRight(qMin(placed.right(), area.right()));
    placed.moveBottom(qMin(placed.bottom(), area.bottom()));
    placed.moveLeft(qMax(placed.left(), area.left()));
    placed.moveTop(qMax(placed.top(), area.top()));
    window.move(placed.topLeft());
}

} // namespace WindowPlacement
