/*
 * Persists export settings as two entries in the user defaults, a flag and an encoded blob.
 * Loading asks the flag first and decodes the blob only when it is set. Both ways of saving share
 * one helper for the blob, and resetting removes the pair.
 */
#include "export/ExportSettingsManager.h"

#include "export/ExportSettingsJSON.h"
#include "platform/UserDefaults.h"

const QString ExportSettingsManager::settingsKey = QStringLiteral("exportSettings");
const QString ExportSettingsManager::rememberKey = QStringLiteral("rememberExportSettings");

ExportSettingsManager &ExportSettingsManager::shared()
{
    // Built on the first call and reused by later ones.
    static ExportSettingsManager instance(UserDefaults::standard());
    return instance;
}

ExportSettingsManager::ExportSettingsManager(UserDefaults &defaults)
    : m_defaults(defaults)
{
}

bool ExportSettingsManager::isRemembering() const
{
    // With no flag stored, the fallback false counts as not remembering.
    return m_defaults.boolValue(rememberKey, false);
}

ExportSettings ExportSettingsManager::loadSettings() const
{
    if (!isRemembering())
        return ExportSettings::defaults();
    const QByteArray stored = m_defaults.value(settingsKey).toByteArray();
    if (stored.isEmpty())
        return ExportSettings::defaults();
    return decodeExportSettings(stored).value_or(ExportSettings::defaults());
}

void ExportSettingsManager::store(const ExportSettings &settings)
{
    const QByteArray encoded = encodeExportSettings(settings);
    // An empty encoding is not written, so settings stored earlier survive it.
    if (encoded.isEmpty())
        return;
    m_defaults.setValue(settingsKey, encoded);
}

void ExportSettingsManager::saveSettings(const ExportSettings &settings, bool remember)
{
    m_defaults.setValue(rememberKey, remember);
    if (remember)
        store(settings);
}

void ExportSettingsManager::saveIfRemembered(const ExportSettings &settings)
{
    if (isRemembering())
        store(settings);
}

void ExportSettingsManager::resetSettings()
{
    m_defaults.remove(settingsKey);
    m_defaults.remove(rememberKey);
}
