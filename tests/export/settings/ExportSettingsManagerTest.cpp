/*
 * Checks how export settings are kept between runs, against a real settings file in a temporary
 * folder. The manager stores two things, the encoded settings and a flag that says whether to use
 * them. Loading decodes the stored data only while the flag is on; otherwise, or when decoding
 * fails, it returns the starting settings, which come from the defaults and the preferences of the
 * Export page. The folder of the last export is handled separately, under a flag of its own.
 */
#include "export/settings/ExportSettingsJSON.h"
#include "export/settings/ExportSettingsManager.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ExportSettingsManagerTest : public ::testing::Test
{
protected:
    // The order matters: the store needs the folder's path and the manager needs the store.
    // Destruction runs the other way round, so the folder is removed last.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
    ExportSettingsManager manager{defaults};

    // The margin and the page range differ from the defaults, which shows whether the whole value
    // was kept or just the paper size.
    static ExportSettings someSettings(PaperSize paper)
    {
        ExportSettings settings;
        settings.paperSize = paper;
        settings.marginLeft = 12;
        settings.pageRange = QStringLiteral("1-2");
        return settings;
    }

    QByteArray storedBlob() const { return defaults.value(ExportSettingsManager::settingsKey).toByteArray(); }
};

TEST_F(ExportSettingsManagerTest, firstLaunchLoadsDefaultsAndRemembersNothing)
{
    // The defaults, with the Export page's own defaults: numbered pages.
    ExportSettings expected = ExportSettings::defaults();
    expected.pageNumbers.enabled = true;
    EXPECT_EQ(manager.loadSettings(), expected);
    // With nothing remembered yet this must write nothing, neither data nor flag.
    manager.saveIfRemembered(someSettings(PaperSize::a4));
    // The keys are spelled out here instead of using the constants, so renaming a stored key makes
    // the test fail.
    EXPECT_FALSE(defaults.contains(QStringLiteral("exportSettings")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("rememberExportSettings")));
}

TEST_F(ExportSettingsManagerTest, rememberOnThenOffKeepsTheDataButLoadsDefaults)
{
    const ExportSettings s = someSettings(PaperSize::a4);
    manager.saveSettings(s, true);
    EXPECT_EQ(manager.loadSettings(), s);

    const ExportSettings t = someSettings(PaperSize::legal);
    // The flag is on, so t replaces s in the store.
    manager.saveIfRemembered(t);
    EXPECT_EQ(manager.loadSettings(), t);

    // Turning the flag off does not store the settings passed along with it: the data remain t.
    manager.saveSettings(s, false);
    EXPECT_EQ(manager.loadSettings(), manager.startingSettings());
    EXPECT_EQ(decodeExportSettings(storedBlob()), t);   // untouched
    // While the flag is off, this call leaves the old data alone as well.
    manager.saveIfRemembered(s);
    EXPECT_EQ(decodeExportSettings(storedBlob()), t);

    manager.saveSettings(s, true);
    EXPECT_EQ(manager.loadSettings(), s);
}

TEST_F(ExportSettingsManagerTest, undecodableDataGiveDefaultsAndStayStored)
{
    // Set directly, because without the flag loading would return the starting settings before it
    // ever looked at the data.
    defaults.setValue(ExportSettingsManager::rememberKey, true);
    const QList<QByteArray> blobs = {
        QByteArrayLiteral("{not json"),
        QByteArrayLiteral("{\"paperSize\":\"letter\"}"),   // members missing
        [] {
            // Complete JSON with a single unreadable value, as opposed to the broken text and the
            // missing members above.
            QJsonObject json = toJson(ExportSettings::defaults());
            json[QStringLiteral("paperSize")] = QStringLiteral("quarto");   // unknown to this version
            return QJsonDocument(json).toJson(QJsonDocument::Compact);
        }(),
    };
    for (const QByteArray &blob : blobs) {
        SCOPED_TRACE(blob.toStdString());
        defaults.setValue(ExportSettingsManager::settingsKey, blob);
        EXPECT_EQ(manager.loadSettings(), manager.startingSettings());
        // Loading must not erase or rewrite data that it can't read.
        EXPECT_EQ(storedBlob(), blob);
    }
}

TEST_F(ExportSettingsManagerTest, resetRemovesBothEntries)
{
    manager.saveSettings(someSettings(PaperSize::a5), true);
    manager.resetSettings();
    // Both entries have to be gone, not merely emptied or set to false.
    EXPECT_FALSE(defaults.contains(ExportSettingsManager::settingsKey));
    EXPECT_FALSE(defaults.contains(ExportSettingsManager::rememberKey));
    EXPECT_EQ(manager.loadSettings(), manager.startingSettings());
}

TEST_F(ExportSettingsManagerTest, survivesReopeningTheStore)
{
    const ExportSettings s = someSettings(PaperSize::b5);
    manager.saveSettings(s, true);
    // Writes pending values to the file, since the second store reads them from there and shares
    // no memory with the first.
    defaults.sync();
    UserDefaults reopened(dir.filePath(QStringLiteral("settings.ini")));
    EXPECT_EQ(ExportSettingsManager(reopened).loadSettings(), s);
}

TEST_F(ExportSettingsManagerTest, theExportPageGivesTheSettingsEveryExportStartsFrom)
{
    const struct
    {
        const char *paper; // null: nothing stored
        const char *orientation;
        std::optional<bool> numbers;
        PaperSize expectedPaper;
        PageOrientation expectedOrientation;
        bool expectedNumbers;
    } rows[] = {
        {nullptr, nullptr, std::nullopt, PaperSize::letter, PageOrientation::portrait, true},
        {"a4", "landscape", false, PaperSize::a4, PageOrientation::landscape, false},
        {"legal", "portrait", true, PaperSize::legal, PageOrientation::portrait, true},
        // Texts the page shows as Letter and Portrait.
        {"A4", "Landscape", std::nullopt, PaperSize::letter, PageOrientation::portrait, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.paper ? row.paper : "nothing stored");
        // All rows share one store; without this, a row with nothing stored would see the values
        // of the row before it.
        for (const QString &key : {ExportSettingsManager::paperSizeKey, ExportSettingsManager::orientationKey,
                                   ExportSettingsManager::pageNumbersKey})
            defaults.remove(key);
        if (row.paper)
            defaults.setValue(ExportSettingsManager::paperSizeKey, QString::fromLatin1(row.paper));
        if (row.orientation)
            defaults.setValue(ExportSettingsManager::orientationKey, QString::fromLatin1(row.orientation));
        if (row.numbers)
            defaults.setValue(ExportSettingsManager::pageNumbersKey, *row.numbers);
        const ExportSettings loaded = manager.loadSettings();
        EXPECT_EQ(loaded.paperSize, row.expectedPaper);
        EXPECT_EQ(loaded.orientation, row.expectedOrientation);
        EXPECT_EQ(loaded.pageNumbers.enabled, row.expectedNumbers);
        EXPECT_EQ(loaded.marginTop, ExportSettings::defaults().marginTop);
    }

    // Remembered settings take a later change on the page and keep the rest.
    manager.saveSettings(someSettings(PaperSize::b5), true);
    defaults.setValue(ExportSettingsManager::paperSizeKey, QStringLiteral("a5"));
    // Copies just the named preference into the remembered settings. The new value must be in the
    // store before the call; afterwards the paper is a5 while the margin of 12 is kept.
    manager.adoptPreference(ExportSettingsManager::paperSizeKey);
    EXPECT_EQ(manager.loadSettings().paperSize, PaperSize::a5);
    EXPECT_EQ(manager.loadSettings().marginLeft, 12);
}

TEST_F(ExportSettingsManagerTest, SavePanelsOpenWhereTheLastExportWentWhenAsked)
{
    const QString documents = dir.filePath(QStringLiteral("documents"));
    const QString exports = dir.filePath(QStringLiteral("exports"));
    // Only this folder is created. The documents folder never exists, and saveFolder still returns
    // it as the fallback.
    QDir(dir.path()).mkpath(QStringLiteral("exports"));
    EXPECT_EQ(manager.saveFolder(documents), documents);

    // Takes the path of the exported file and remembers its folder. No flag has been set at this
    // point, and the folder is used all the same.
    manager.exportWritten(exports + QStringLiteral("/report.pdf"));
    EXPECT_EQ(manager.saveFolder(documents), exports);

    defaults.setValue(ExportSettingsManager::rememberLocationKey, false);
    EXPECT_EQ(manager.saveFolder(documents), documents);
    // An export made while the flag is off isn't recorded, so turning it on again brings back the
    // earlier folder, not this one.
    manager.exportWritten(documents + QStringLiteral("/other.pdf"));
    defaults.setValue(ExportSettingsManager::rememberLocationKey, true);
    EXPECT_EQ(manager.saveFolder(documents), exports);

    // A folder that is gone: the document's.
    QDir(exports).removeRecursively();
    EXPECT_EQ(manager.saveFolder(documents), documents);
}

} // namespace
