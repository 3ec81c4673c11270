#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Debounce by cancellation: every schedule() cancels the pending action and
// arms a new one that runs after the delay. flush() runs the pending action at
// once, which lets tests check the folding without sleeping.
class Debouncer : public QObject
{
    Q_OBJECT

public:
    explicit Debouncer(int delayMs, QObject *parent = nullptr);

    void schedule(std::function<void()> action);
    void cancel();
    void flush();

    bool isPending() const { return m_timer.isActive(); }
    int delay() const { return m_timer.interval(); }
    void setDelay(int delayMs) { m_timer.setInterval(delayMs); }

private:
    void fire();

    QTimer m_timer;
    std::function<void()> m_action;
};
