#pragma once

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class UserDefaults;

// The process-wide mailbox that hands the side column of the window the user
// works in to the next window or tab that opens. Whoever is about to open a
// window puts a state in; the next window shown takes it out and applies it.
// Main thread only.
class SidebarStateRelay
{
public:
    struct State
    {
        QString tab;                        // "files" or "ai"
        bool showVaultSidebar = false;      // the side column is shown
        bool aiPanelVisible = false;
        std::optional<QUuid> conversationID; // the conversation the new window continues

        bool operator==(const State &) const = default;
    };

    // Milliseconds of a steady clock; tests replace it.
    using Clock = std::function<qint64()>;

    SidebarStateRelay() = delete;

    static std::optional<State> pendingState();
    // When the pending state was stamped; none for an unstamped writer.
    static std::optional<qint64> capturedAt();

    // A window's capture (and the other stamping writers): replaces any
    // pending state and stamps it now.
    static void capture(const State &state);
    // Writers that do not stamp (the vault sidebar, the AI panel).
    static void store(const State &state);
    // An opener whose document turned out to be open already: no window will
    // take the state.
    static void clear();
    // The new window's first appearance: the pending state, leaving the
    // mailbox empty either way.
    static std::optional<State> take();

    // Right before a new window opens: a state stamped less than 1.0 s ago
    // stays; otherwise one is built from "lastActiveSidebarTab" (default
    // "ai") and "aiPanelVisible" (default false), and stamped.
    static void prepareForNewWindow(const UserDefaults &store);

    static constexpr qint64 freshnessMs = 1000;

    static void setClock(Clock clock);
    static void resetClock();
    static qint64 now();
};
