#pragma once

#include <QString>

#include <memory>

// Keeps the computer from idling into sleep while a long user-started task
// runs (an export), for exactly the lifetime of the object. Asks logind over
// the system bus for an idle and sleep inhibitor; without a bus, or when
// logind says no, the task simply runs unprotected: an activity never fails
// and never waits for the bus.
class ProcessActivity
{
public:
    // `reason` is shown by the desktop's power tools, e.g. "PDF Export in progress".
    explicit ProcessActivity(const QString &reason);
    ~ProcessActivity();
    ProcessActivity(const ProcessActivity &) = delete;
    ProcessActivity &operator=(const ProcessActivity &) = delete;

    // True once logind has granted the inhibitor (the answer comes later
    // through the event loop, so a new activity is not yet holding).
    bool isHolding() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};
