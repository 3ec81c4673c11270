/*
 * Holds at most one side-column state and the time it was stamped, both shared by the whole
 * process. prepareForNewWindow makes sure a fresh state is waiting before a window opens; take
 * hands it out once and empties both. Time is read through a replaceable clock, so freshness can
 * be tested without waiting.
 */
#include "window/SidebarStateRelay.h"

#include "platform/UserDefaults.h"

#include <chrono>

namespace {

std::optional<SidebarStateRelay::State> pending;
std::optional<qint64> stamp;

qint64 steadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

SidebarStateRelay::Clock &relayClock()
{
    static SidebarStateRelay::Clock current = steadyMilliseconds;
    return current;
}

} // namespace

std::optional<SidebarStateRelay::State> SidebarStateRelay::pendingState()
{
    return pending;
}

std::optional<qint64> SidebarStateRelay::capturedAt()
{
    return stamp;
}

void SidebarStateRelay::capture(const State &state)
{
    pending = state;
    stamp = now();
}

void SidebarStateRelay::store(const State &state)
{
    // The old stamp stays: prepareForNewWindow replaces an unstamped state,
    // and a stale stamp counts as none.
    pending = state;
}

void SidebarStateRelay::clear()
{
    pending.reset();
}

std::optional<SidebarStateRelay::State> SidebarStateRelay::take()
{
    std::optional<State> taken = pending;
    pending.reset();
    stamp.reset();
    return taken;
}

void SidebarStateRelay::prepareForNewWindow(const UserDefaults &store)
{
    // A state stamped 999 ms ago stays, one stamped 1000 ms ago is replaced. The stamp alone is
    // not enough, since clear drops the state and leaves the stamp behind.
    if (stamp && pending && now() - *stamp < freshnessMs)
        return;
    State state;
    state.tab = store.stringValue(QStringLiteral("lastActiveSidebarTab"), QStringLiteral("ai"));
    state.aiPanelVisible = store.boolValue(QStringLiteral("aiPanelVisible"), false);
    state.showVaultSidebar = state.tab == QLatin1String("files");
    capture(state);
}

void SidebarStateRelay::setClock(Clock clock_)
{
    relayClock() = std::move(clock_);
}

void SidebarStateRelay::resetClock()
{
    relayClock() = steadyMilliseconds;
}

qint64 SidebarStateRelay::now()
{
    return relayClock()();
}
