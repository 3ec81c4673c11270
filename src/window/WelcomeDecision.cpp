/*
 * Decides from stored settings and the running version what a new window offers. `read` gathers
 * the inputs and `decide` judges them, changing only the flags passed in, which windows share
 * through `thisLaunch`.
 */
#include "window/WelcomeDecision.h"

#include "platform/UserDefaults.h"

#include <QCoreApplication>

WelcomeDecision::Outcome WelcomeDecision::decide(const Inputs &inputs, LaunchFlags &flags)
{
    bool offered = !inputs.hasCompletedOnboarding;
    if (!offered) {
        // Any difference counts as new, a downgrade too: seen "1.5" and running "1.4" offers the
        // page. The seen version must therefore be stored in the two-part form.
        const bool versionIsNew =
            inputs.currentVersion.isEmpty() || inputs.currentVersion != inputs.whatsNewSeenVersion;
        offered = inputs.showWelcomeOnLaunch || versionIsNew;
    }
    Outcome outcome;
    if (!offered)
        return outcome;
    if (!flags.welcomeShownThisLaunch) {
        flags.welcomeShownThisLaunch = true;
        outcome.showWelcome = true;
    }
    // Tested apart from the welcome flag, so the panel can still open when the welcome page was
    // already taken.
    if (!inputs.hasCompletedOnboarding && !flags.aiPanelAutoOpenedThisLaunch) {
        flags.aiPanelAutoOpenedThisLaunch = true;
        outcome.openAIPanel = true;
    }
    return outcome;
}

WelcomeDecision::Inputs WelcomeDecision::read(const UserDefaults &store, bool hasCompletedOnboarding)
{
    Inputs inputs;
    inputs.hasCompletedOnboarding = hasCompletedOnboarding;
    inputs.showWelcomeOnLaunch = store.boolValue(showWelcomeOnLaunchKey, false);
    inputs.whatsNewSeenVersion = store.stringValue(whatsNewSeenVersionKey);
    inputs.currentVersion = majorMinor(QCoreApplication::applicationVersion());
    return inputs;
}

QString WelcomeDecision::majorMinor(const QString &version)
{
    return version.split(QLatin1Char('.'), Qt::SkipEmptyParts).mid(0, 2).join(QLatin1Char('.'));
}

WelcomeDecision::LaunchFlags &WelcomeDecision::thisLaunch()
{
    static LaunchFlags flags;
    return flags;
}
