#pragma once

#include "onboarding/WelcomeModel.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>

// The settings of a user launching this version for the very first time: no
// onboarding finished, no What's New seen and no guide opened yet, so the next
// window shows the first-launch welcome sheet with What's New. (That no window
// of this process took the sheet yet, each test starts with: see
// FreshSharedServices.cpp.)
inline void startAsFirstLaunch()
{
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    UserDefaults &defaults = UserDefaults::standard();
    defaults.remove(WelcomeModel::hasCompletedOnboardingKey);
    defaults.remove(WelcomeModel::whatsNewSeenKey);
    defaults.remove(WelcomeModel::autoOpenedGuideKey);
}
