/*
 * Maps each settings tab to its translated caption and symbol name, and turns a stored text back
 * into a tab.
 */
#include "settings/SettingsTab.h"

#include <QCoreApplication>

namespace SettingsTabs {

QString title(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return QCoreApplication::translate("SettingsTab", "General");
    case SettingsTab::themes:
        return QCoreApplication::translate("SettingsTab", "Themes");
    case SettingsTab::exportTab:
        return QCoreApplication::translate("SettingsTab", "Export");
    case SettingsTab::ai:
        return QCoreApplication::translate("SettingsTab", "AI");
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // that checks enum switches can point out a new tab that has no title yet.
    return {};
}

QString symbol(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return QStringLiteral("gear");
    case SettingsTab::themes:
        return QStringLiteral("paintpalette");
    case SettingsTab::exportTab:
        return QStringLiteral("square.and.arrow.up");
    case SettingsTab::ai:
        return QStringLiteral("sparkles");
    }
    return {};
}

SettingsTab current(const QString &storedRaw)
{
    return fromRaw<SettingsTab>(storedRaw).value_or(SettingsTab::general);
}

} // namespace SettingsTabs
