#pragma once

#include <QString>

class UserDefaults;

// Whether a document window that has just appeared offers the welcome page,
// and whether it opens the AI panel for a user new to the program. Both
// happen at most once per launch: the first window that asks takes them,
// later windows and tabs of the same process show neither.
class WelcomeDecision
{
public:
    static inline const QString showWelcomeOnLaunchKey = QStringLiteral("showWelcomeOnLaunch");
    static inline const QString whatsNewSeenVersionKey = QStringLiteral("whatsNewSeenVersion");
    // How long after the window appeared the AI panel opens.
    static constexpr int aiPanelDelayMs = 500;

    struct Inputs
    {
        bool hasCompletedOnboarding = false;
        bool showWelcomeOnLaunch = false;
        QString whatsNewSeenVersion;
        // The program's version cut to two parts; empty counts as new.
        QString currentVersion;
    };

    // The once-per-launch flags; set by the first window that takes each,
    // never reset while the process runs.
    struct LaunchFlags
    {
        bool welcomeShownThisLaunch = false;
        bool aiPanelAutoOpenedThisLaunch = false;
    };

    struct Outcome
    {
        bool showWelcome = false;
        bool openAIPanel = false; // after aiPanelDelayMs

        bool operator==(const Outcome &) const = default;
    };

    WelcomeDecision() = delete;

    static Outcome decide(const Inputs &inputs, LaunchFlags &flags);

    // The settings and the running program's version, for `decide`.
    static Inputs read(const UserDefaults &store, bool hasCompletedOnboarding);

    // "1.4.2" gives "1.4", "1..4" gives "1.4", "2" gives "2", "" gives "".
    static QString majorMinor(const QString &version);

    // The flags of this process.
    static LaunchFlags &thisLaunch();
};
