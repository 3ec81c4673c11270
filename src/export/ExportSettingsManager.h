#pragma once

#include "export/ExportSettings.h"

class UserDefaults;

// Keeps the user's export settings between exports and launches: one JSON
// blob under "exportSettings", read back only while "rememberExportSettings"
// is true. Otherwise every window and export dialog starts from the defaults.
// Holds no state of its own; nothing is cached, so a load always reflects the
// store at that moment.
class ExportSettingsManager
{
public:
    static const QString settingsKey;   // "exportSettings"
    static const QString rememberKey;   // "rememberExportSettings"

    // The one store of the program, over UserDefaults::standard().
    static ExportSettingsManager &shared();

    // A store over the given user settings; for tests and tools.
    explicit ExportSettingsManager(UserDefaults &defaults);

    // The stored settings while remembering, else the defaults. Data that do
    // not decode also give the defaults and stay stored as they are.
    ExportSettings loadSettings() const;
    // Writes the flag, then the settings when remember is true. With remember
    // false, earlier stored settings stay but are no longer loaded.
    void saveSettings(const ExportSettings &settings, bool remember);
    // Writes the settings only while the stored flag is already true.
    void saveIfRemembered(const ExportSettings &settings);
    // Removes both entries.
    void resetSettings();

private:
    bool isRemembering() const;
    void store(const ExportSettings &settings);

    UserDefaults &m_defaults;
};
