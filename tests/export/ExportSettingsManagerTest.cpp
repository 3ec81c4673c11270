/*
 * Checks how export settings are kept between exports, using a real settings file in a temporary
 * folder. The manager works with two entries, the encoded settings and a flag saying whether to
 * remember them; loading gives the stored settings only when the flag is on and the data decode,
 * and the defaults otherwise. The tests go through the manager and also look at the store
 * directly, to tell data that are hidden from data that are gone.
 */
#include "export/ExportSettingsJSON.h"
#include "export/ExportSettingsManager.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ExportSettingsManagerTest : public ::testing::Test
{
protected:
    // The order of the members matters: the store needs the folder's path and the manager needs
    // the store. Destruction runs backwards, so the folder is removed last.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
    ExportSettingsManager manager{defaults};

    static ExportSettings someSettings(PaperSize paper)
    {
        ExportSettings settings;
        settings.paperSize = paper;
        settings.marginLeft = 12;
        settings.pageRange = QStringLiteral("1-2");
        return settings;
    }

    // Reads the entry past the manager, which would answer with defaults while the flag is off.
    QByteArray storedBlob() const { return defaults.value(ExportSettingsManager::settingsKey).toByteArray(); }
};

TEST_F(ExportSettingsManagerTest, firstLaunchLoadsDefaultsAndRemembersNothing)
{
    EXPECT_EQ(manager.loadSettings(), ExportSettings::defaults());
    // With no flag stored this must write nothing, neither the settings nor the flag.
    manager.saveIfRemembered(someSettings(PaperSize::a4));
    EXPECT_FALSE(defaults.contains(QStringLiteral("exportSettings")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("rememberExportSettings")));
}

TEST_F(ExportSettingsManagerTest, rememberOnThenOffKeepsTheDataButLoadsDefaults)
{
    const ExportSettings s = someSettings(PaperSize::a4);
    manager.saveSettings(s, true);
    EXPECT_EQ(manager.loadSettings(), s);

    const ExportSettings t = someSettings(PaperSize::legal);
    manager.saveIfRemembered(t);
    EXPECT_EQ(manager.loadSettings(), t);

    // Turns the flag off without storing s: the entry still holds t, the last settings saved while
    // the flag was on.
    manager.saveSettings(s, false);
    EXPECT_EQ(manager.loadSettings(), ExportSettings::defaults());
    EXPECT_EQ(decodeExportSettings(storedBlob()), t);   // untouched
    manager.saveIfRemembered(s);
    EXPECT_EQ(decodeExportSettings(storedBlob()), t);

    manager.saveSettings(s, true);
    EXPECT_EQ(manager.loadSettings(), s);
}

TEST_F(ExportSettingsManagerTest, undecodableDataGiveDefaultsAndStayStored)
{
    // Set by hand so that loading gets as far as decoding. With the flag off, defaults would come
    // back whatever the data were.
    defaults.setValue(ExportSettingsManager::rememberKey, true);
    const QList<QByteArray> blobs = {
        QByteArrayLiteral("{not json"),
        QByteArrayLiteral("{\"paperSize\":\"letter\"}"),   // members missing
        [] {
            // Starts from a complete object, so the unknown paper size is the only reason for
            // decoding to fail.
            QJsonObject json = toJson(ExportSettings::defaults());
            json[QStringLiteral("paperSize")] = QStringLiteral("quarto");   // unknown to this version
            return QJsonDocument(json).toJson(QJsonDocument::Compact);
        }(),
    };
    for (const QByteArray &blob : blobs) {
        SCOPED_TRACE(blob.toStdString());
        defaults.setValue(ExportSettingsManager::settingsKey, blob);
        EXPECT_EQ(manager.loadSettings(), ExportSettings::defaults());
        // Loading must not overwrite or remove what it cannot decode.
        EXPECT_EQ(storedBlob(), blob);
    }
}

TEST_F(ExportSettingsManagerTest, resetRemovesBothEntries)
{
    manager.saveSettings(someSettings(PaperSize::a5), true);
    manager.resetSettings();
    EXPECT_FALSE(defaults.contains(ExportSettingsManager::settingsKey));
    EXPECT_FALSE(defaults.contains(ExportSettingsManager::rememberKey));
    EXPECT_EQ(manager.loadSettings(), ExportSettings::defaults());
}

TEST_F(ExportSettingsManagerTest, survivesReopeningTheStore)
{
    const ExportSettings s = someSettings(PaperSize::b5);
    manager.saveSettings(s, true);
    // Writes pending changes to disk, because the second store reads the same file while the first
    // is still open.
    defaults.sync();
    UserDefaults reopened(dir.filePath(QStringLiteral("settings.ini")));
    EXPECT_EQ(ExportSettingsManager(reopened).loadSettings(), s);
}

} // namespace
