/*
 * Switches focus mode in the window's state and, while it is on, filters the application's events
 * so that a pointer move over the content reveals hidden controls.
 */
#include "window/FocusModeController.h"

#include "window/TabBarHost.h"
#include "window/WindowState.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

FocusModeController::FocusModeController(WindowState &state, QWidget &content)
    : QObject(&content)
    , m_state(state)
    , m_content(content)
{
}

void FocusModeController::enterFocusMode()
{
    // Read before the flag below changes, because the window hides its bar in focus mode; without
    // a TabBarHost the previous value stays.
    if (auto *host = dynamic_cast<TabBarHost *>(m_content.window()))
        m_tabBarWasVisible = host->isTabBarShown();
    m_state.setIsFocusMode(true);
    m_state.setShowFocusModeControls(true);
    qApp->installEventFilter(this);
}

void FocusModeController::exitFocusMode()
{
    qApp->removeEventFilter(this);
    // The controls' flag keeps its value; entering sets it again.
    m_state.setIsFocusMode(false);
}

void FocusModeController::toggleFocusMode()
{
    if (m_state.isFocusMode())
        exitFocusMode();
    else
        enterFocusMode();
}

bool FocusModeController::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees events of objects of many kinds; isWindowType() is what makes the cast to
    // QWindow below valid.
    if (event->type() != QEvent::MouseMove || !watched->isWindowType())
        return false;
    if (!m_state.isFocusMode() || m_state.showFocusModeControls() || !m_content.isVisible())
        return false;
    QWidget *top = m_content.window();
    if (static_cast<QWindow *>(watched) != top->windowHandle())
        return false;
    const QPointF inTop = static_cast<QMouseEvent *>(event)->position();
    if (m_content.rect().contains(m_content.mapFrom(top, inTop.toPoint())))
        m_state.setShowFocusModeControls(true);
    // The move is only observed, so it still goes on to the widgets.
    return false;
}
