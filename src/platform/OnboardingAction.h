#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

// A window action the onboarding tour asks for, delivered as the object of the
// notification Notifications::onboardingAction. The raw value is the case name.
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

namespace OnboardingActions {

inline QString toRaw(OnboardingAction action)
{
    static const char *const raws[] = {"openVault",     "closeVault",     "openAIPanel",      "closeAIPanel",
                                       "openSlashMenu", "closeSlashMenu", "openQuickActions", "closeQuickActions"};
    return QString::fromLatin1(raws[static_cast<int>(action)]);
}

inline std::optional<OnboardingAction> fromRaw(const QString &raw)
{
    for (int i = 0; i <= static_cast<int>(OnboardingAction::closeQuickActions); ++i) {
        if (toRaw(static_cast<OnboardingAction>(i)) == raw)
            return static_cast<OnboardingAction>(i);
    }
    return std::nullopt;
}

} // namespace OnboardingActions
