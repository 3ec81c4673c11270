#pragma once

#include "platform/RawValueTable.h"

#include <QMetaType>

// A window action the onboarding tour asks for, delivered as the object of the
// notification Notifications::onboardingAction. Its raw value (toRaw/fromRaw)
// is the case name.
enum class OnboardingAction {
    openVault,
    closeVault,
    openAIPanel,
    closeAIPanel,
    openSlashMenu,
    closeSlashMenu,
    openQuickActions,
    closeQuickActions,
};

Q_DECLARE_METATYPE(OnboardingAction)

template <>
struct RawValues<OnboardingAction>
{
    static constexpr std::array<std::pair<OnboardingAction, const char *>, 8> table{{
        {OnboardingAction::openVault, "openVault"},
        {OnboardingAction::closeVault, "closeVault"},
        {OnboardingAction::openAIPanel, "openAIPanel"},
        {OnboardingAction::closeAIPanel, "closeAIPanel"},
        {OnboardingAction::openSlashMenu, "openSlashMenu"},
        {OnboardingAction::closeSlashMenu, "closeSlashMenu"},
        {OnboardingAction::openQuickActions, "openQuickActions"},
        {OnboardingAction::closeQuickActions, "closeQuickActions"},
    }};
};
