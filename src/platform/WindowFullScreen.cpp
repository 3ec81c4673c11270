/*
 * Flips only the full-screen bit, so a maximized window stays maximized afterwards.
 */
#include "platform/WindowFullScreen.h"

#include <QWidget>

void WindowFullScreen::toggle(QWidget *window)
{
    if (!window)
        return;
    window = window->window();
    window->setWindowState(window->windowState() ^ Qt::WindowFullScreen);
}
