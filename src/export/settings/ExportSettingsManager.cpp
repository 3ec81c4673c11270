/*
 * Reads and writes the export settings as entries in the user's settings. A load checks the
 * remember flag, then for stored bytes, then decodes them, and falls back to the starting settings
 * at whichever step fails. One function turns an Export page preference into a settings field,
 * both when starting settings are built and when a changed preference is put into the remembered
 * ones. Writes of the JSON entry all pass through store().
 */
#include "export/settings/ExportSettingsManager.h"

#include "export/settings/ExportSettingsJSON.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>

const QString ExportSettingsManager::settingsKey = QStringLiteral("exportSettings");
const QString ExportSettingsManager::rememberKey = QStringLiteral("rememberExportSettings");
const QString ExportSettingsManager::paperSizeKey = QStringLiteral("defaultPaperSize");
const QString ExportSettingsManager::orientationKey = QStringLiteral("defaultOrientation");
const QString ExportSettingsManager::pageNumbersKey = QStringLiteral("includePageNumbers");
const QString ExportSettingsManager::rememberLocationKey = QStringLiteral("defaultExportLocation");
const QString ExportSettingsManager::lastExportFolderKey = QStringLiteral("lastExportFolder");

ExportSettingsManager &ExportSettingsManager::shared()
{
    static ExportSettingsManager instance(UserDefaults::standard());
    return instance;
}

// Keeps a reference, so the given defaults must outlive the manager.
ExportSettingsManager::ExportSettingsManager(UserDefaults &defaults)
    : m_defaults(defaults)
{
}

bool ExportSettingsManager::isRemembering() const
{
    return m_defaults.boolValue(rememberKey, false);
}

ExportSettings ExportSettingsManager::loadSettings() const
{
    if (!isRemembering())
        return startingSettings();
    const QByteArray stored = m_defaults.value(settingsKey).toByteArray();
    if (stored.isEmpty())
        return startingSettings();
    return decodeExportSettings(stored).value_or(startingSettings());
}

ExportSettings ExportSettingsManager::startingSettings() const
{
    ExportSettings settings = ExportSettings::defaults();
    // Each pass works on the result of the one before; the three keys set different fields, so
    // their order does not matter.
    for (const QString &key : {paperSizeKey, orientationKey, pageNumbersKey})
        settings = withPreference(settings, key);
    return settings;
}

ExportSettings ExportSettingsManager::withPreference(ExportSettings settings, const QString &key) const
{
    if (key == paperSizeKey) {
        // A stored text that names no paper size shows as Letter on the page.
        settings.paperSize =
            fromRaw<PaperSize>(m_defaults.stringValue(paperSizeKey, QStringLiteral("letter"))).value_or(PaperSize::letter);
    } else if (key == orientationKey) {
        // Only the exact text "landscape" turns the page; a missing or different text gives
        // portrait.
        settings.orientation = m_defaults.stringValue(orientationKey) == QLatin1String("landscape")
                                   ? PageOrientation::landscape
                                   : PageOrientation::portrait;
    } else if (key == pageNumbersKey) {
        settings.pageNumbers.enabled = m_defaults.boolValue(pageNumbersKey, true);
    }
    return settings;
}

void ExportSettingsManager::adoptPreference(const QString &key)
{
    if (!isRemembering())
        return;
    // No fallback here, unlike in loadSettings(): an entry that is missing or does not decode is
    // left alone instead of being replaced by starting settings.
    const std::optional<ExportSettings> stored = decodeExportSettings(m_defaults.value(settingsKey).toByteArray());
    if (stored)
        store(withPreference(*stored, key));
}

QString ExportSettingsManager::saveFolder(const QString &documentFolder) const
{
    if (!m_defaults.boolValue(rememberLocationKey, true))
        return documentFolder;
    const QString last = m_defaults.stringValue(lastExportFolderKey);
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : documentFolder;
}

void ExportSettingsManager::exportWritten(const QString &path)
{
    if (!m_defaults.boolValue(rememberLocationKey, true))
        return;
    const QString folder = QFileInfo(path).absolutePath();
    // Exporting again to the recorded folder skips the write. For "/home/u/out/a.pdf" the folder
    // is "/home/u/out".
    if (m_defaults.stringValue(lastExportFolderKey) != folder)
        m_defaults.setValue(lastExportFolderKey, QDir::cleanPath(folder));
}

// Does not look at the remember flag; callers decide whether to write. An empty encoding leaves
// the earlier entry in place.
void ExportSettingsManager::store(const ExportSettings &settings)
{
    const QByteArray encoded = encodeExportSettings(settings);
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
    // With the flag gone, isRemembering() reads its default of false, so the next load gives the
    // starting settings. The page's preferences and the last folder stay.
    m_defaults.remove(settingsKey);
    m_defaults.remove(rememberKey);
}
