#pragma once

#include "export/settings/ExportSettings.h"

class UserDefaults;

// Keeps the user's export settings between exports and launches: one JSON
// blob under "exportSettings", read back only while "rememberExportSettings"
// is true. Otherwise every window and export dialog starts from the defaults
// of the Export page of the settings window (paper size, orientation, page
// numbers). It also keeps the folder of the last export, where save panels
// open while the page's "Remember Location" is on.
// Holds no state of its own; nothing is cached, so a load always reflects the
// store at that moment.
class ExportSettingsManager
{
public:
    static const QString settingsKey;   // "exportSettings"
    static const QString rememberKey;   // "rememberExportSettings"
    // The Export page's preferences.
    static const QString paperSizeKey;        // "defaultPaperSize", a PaperSize raw value
    static const QString orientationKey;      // "defaultOrientation", "portrait" or "landscape"
    static const QString pageNumbersKey;      // "includePageNumbers"
    static const QString rememberLocationKey; // "defaultExportLocation"
    static const QString lastExportFolderKey; // "lastExportFolder"

    // The one store of the program, over UserDefaults::standard().
    static ExportSettingsManager &shared();

    // A store over the given user settings; for tests and tools.
    explicit ExportSettingsManager(UserDefaults &defaults);

    // The stored settings while remembering, else the starting settings.
    // Data that do not decode also give the starting settings and stay
    // stored as they are.
    ExportSettings loadSettings() const;
    // The defaults with the Export page's paper size, orientation and page
    // numbers (each page default where nothing usable is stored: letter,
    // portrait, numbers on).
    ExportSettings startingSettings() const;
    // `settings` with the Export page's current value for `key` put in; the
    // same settings for any other key.
    ExportSettings withPreference(ExportSettings settings, const QString &key) const;
    // A preference changed on the Export page: remembered settings take it
    // too, so the next export follows the page whatever was remembered.
    void adoptPreference(const QString &key);

    // Where an export's save panel opens: the folder of the last export
    // while "Remember Location" is on (default) and that folder still
    // exists, else `documentFolder`.
    QString saveFolder(const QString &documentFolder) const;
    // An export was written to `path`: its folder is the last export folder.
    void exportWritten(const QString &path);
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
