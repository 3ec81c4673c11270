#pragma once

#include "platform/RawValueTable.h"

#include <QString>

// The tabs of the settings window, in the order of their buttons. The raw value
// is what "settingsSelectedTab" stores.
enum class SettingsTab { general, themes, exportTab, ai };

template <>
struct RawValues<SettingsTab>
{
    static constexpr std::array<std::pair<SettingsTab, const char *>, 4> table{{
        {SettingsTab::general, "general"},
        {SettingsTab::themes, "themes"},
        {SettingsTab::exportTab, "export"},
        {SettingsTab::ai, "ai"},
    }};
};

namespace SettingsTabs {
inline const QString selectedTabKey = QStringLiteral("settingsSelectedTab");

QString title(SettingsTab tab);
QString symbol(SettingsTab tab);

// The tab a stored text selects: exactly one of the raw values, else General.
SettingsTab current(const QString &storedRaw);
} // namespace SettingsTabs
