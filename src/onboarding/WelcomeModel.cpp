/*
 * Decides what the welcome sheet shows from stored flags and the recent paths, and records what
 * the user has seen. Whether this is a first launch is read once in the constructor and stays
 * fixed, while the other flags are read from the store on each call, so a stored version or an
 * opened guide counts at once.
 */
#include "onboarding/WelcomeModel.h"

#include "platform/UserDefaults.h"
#include "window/WelcomeDecision.h"

#include <QCoreApplication>
#include <QFileInfo>

WelcomeModel::WelcomeModel(UserDefaults &defaults, bool forceWhatsNew, const QStringList &recentPaths)
    : m_defaults(defaults)
    , m_forceWhatsNew(forceWhatsNew)
    , m_isFirstLaunch(!defaults.boolValue(hasCompletedOnboardingKey, false))
    , m_recentPaths(recentPaths)
{
}

QString WelcomeModel::currentMajorMinorVersion()
{
    return WelcomeDecision::majorMinor(QCoreApplication::applicationVersion());
}

// An empty application version never counts as seen, whatever the store holds.
bool WelcomeModel::hasSeenCurrentWhatsNew() const
{
    const QString current = currentMajorMinorVersion();
    return !current.isEmpty() && m_defaults.stringValue(whatsNewSeenKey) == current;
}

// Closing the section wins over forcing it: once m_whatsNewVisible is false the section stays
// away, even with m_forceWhatsNew set.
bool WelcomeModel::showsWhatsNew() const
{
    return m_whatsNewVisible && (m_forceWhatsNew || !hasSeenCurrentWhatsNew());
}

int WelcomeModel::sheetHeight() const
{
    if (m_isFirstLaunch)
        return showsWhatsNew() ? 720 : 640;
    return showsWhatsNew() ? 640 : 440;
}

void WelcomeModel::markWhatsNewSeen()
{
    storeVersion();
    m_whatsNewVisible = false;
}

void WelcomeModel::storeVersion()
{
    m_defaults.setValue(whatsNewSeenKey, currentMajorMinorVersion());
}

// The flag is stored before true is returned, so a second call gives false. A caller that gets
// true has to open the guide.
bool WelcomeModel::takeAutoOpenGuide()
{
    if (m_defaults.boolValue(autoOpenedGuideKey, false))
        return false;
    noteGuideOpened();
    return true;
}

void WelcomeModel::noteGuideOpened()
{
    m_defaults.setValue(autoOpenedGuideKey, true);
}

QList<WelcomeModel::FooterButton> WelcomeModel::footerButtons() const
{
    if (m_isFirstLaunch) {
        return {{Button::userGuide, QCoreApplication::translate("Welcome", "User Guide")},
                {Button::takeTheTour, QCoreApplication::translate("Welcome", "Take the Tour"), true},
                {Button::getStarted, QCoreApplication::translate("Welcome", "Get Started")}};
    }
    QList<FooterButton> buttons{{Button::newDocument, QCoreApplication::translate("Welcome", "New Document")}};
    // The tour is offered here only until its completion is stored; on a first launch it is
    // offered regardless.
    if (!m_defaults.boolValue(tourCompletionKey, false))
        buttons.append({Button::takeTheTour, QCoreApplication::translate("Welcome", "Take the Tour")});
    buttons.append({Button::continueButton, QCoreApplication::translate("Welcome", "Continue"), true});
    return buttons;
}

QList<WelcomeModel::RecentRow> WelcomeModel::recentRows() const
{
    QList<RecentRow> rows;
    for (const QString &path : m_recentPaths.mid(0, recentLimit)) {
        // Only the last extension is dropped: "notes.draft.md" is listed as "notes.draft".
        const QFileInfo info(path);
        rows.append({path, info.completeBaseName(), info.absolutePath()});
    }
    return rows;
}
