/*
 * Keeps one pending action and a single-shot timer; timeout and flush() both end in fire(), which
 * runs the action once.
 */
#include "platform/Debouncer.h"

Debouncer::Debouncer(int delayMs, QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    connect(&m_timer, &QTimer::timeout, this, &Debouncer::fire);
}

void Debouncer::schedule(std::function<void()> action)
{
    m_action = std::move(action);
    // Starting a running timer restarts it, so the full delay counts from the latest call.
    m_timer.start();
}

void Debouncer::cancel()
{
    m_timer.stop();
    m_action = nullptr;
}

void Debouncer::flush()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    fire();
}

void Debouncer::fire()
{
    // Moved out before it runs, so the action may call schedule() without its new action being
    // cleared afterwards.
    auto action = std::move(m_action);
    m_action = nullptr;
    if (action)
        action();
}
