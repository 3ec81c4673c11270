/*
 * Holds one shown flag, driven by pointer entry and a single-shot timer, and signals only when the
 * flag actually changes.
 */
#include "chrome/FocusControlsReveal.h"

FocusControlsReveal::FocusControlsReveal(QObject *parent)
    : QObject(parent)
{
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(hideDelayMs);
    connect(&m_hideTimer, &QTimer::timeout, this, &FocusControlsReveal::hideTimerFired);
}

void FocusControlsReveal::pointerEntered()
{
    setShowControls(true);
    m_hideTimer.start();
}

void FocusControlsReveal::reset()
{
    m_hideTimer.stop();
    setShowControls(false);
}

void FocusControlsReveal::hideTimerFired()
{
    // Matters when this is called directly while the timer still runs; after a real timeout it has
    // already stopped.
    m_hideTimer.stop();
    setShowControls(false);
}

void FocusControlsReveal::setShowControls(bool show)
{
    if (m_showControls == show)
        return;
    m_showControls = show;
    Q_EMIT showControlsChanged(show);
}
