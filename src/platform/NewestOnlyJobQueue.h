#pragma once

#include <functional>
#include <utility>

// Keeps at most one background job running: a job asked for while one runs
// waits, and a newer ask replaces the waiting one, so a burst of asks during a
// slow job costs exactly one more job, for the newest ask. Used on one thread.
class NewestOnlyJobQueue
{
public:
    // `start` launches the job; its owner calls finished() once the job's
    // result has been handled.
    void submit(std::function<void()> start)
    {
        if (m_running) {
            m_waiting = std::move(start);
            return;
        }
        m_running = true;
        start();
    }

    // Starts the waiting job, if any.
    void finished()
    {
        m_running = false;
        if (m_waiting)
            submit(std::exchange(m_waiting, nullptr));
    }

    void dropWaiting() { m_waiting = nullptr; }

    bool isRunning() const { return m_running; }
    bool hasWaiting() const { return static_cast<bool>(m_waiting); }

private:
    bool m_running = false;
    std::function<void()> m_waiting;
};
