/*
 * Checks the settings store against a real file in a temporary folder. Values are written, synced
 * and often read back through a second UserDefaults on the same path, which shows what reached the
 * disk. The tests also cover fallbacks to the caller's default, JSON kept as text, change signals,
 * and which writes touch the file or its neighbours.
 */
#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Each test gets its own temporary folder, so no settings carry over from one to the next.
class UserDefaultsTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Only names the file; nothing exists there until a UserDefaults writes it.
    QString iniPath() const { return dir.filePath(QStringLiteral("settings.ini")); }
};

TEST_F(UserDefaultsTest, TypedReadsSurviveAReopen)
{
    {
        UserDefaults defaults(iniPath());
        defaults.setValue(QStringLiteral("showLineNumbers"), false);
        defaults.setValue(QStringLiteral("editorFontSize"), 17);
        defaults.setValue(QStringLiteral("previewZoomLevel"), 1.25);
        defaults.setValue(QStringLiteral("editorThemeRawValue"), QStringLiteral("nord"));
        // Writes the values out before the object goes, so that the reopened one has to read them
        // from the file.
        defaults.sync();
    }
    UserDefaults reopened(iniPath());
    // The defaults passed here differ from the stored values, so a read that missed the file would
    // show.
    EXPECT_FALSE(reopened.boolValue(QStringLiteral("showLineNumbers"), true));
    EXPECT_EQ(reopened.intValue(QStringLiteral("editorFontSize"), 14), 17);
    EXPECT_DOUBLE_EQ(reopened.doubleValue(QStringLiteral("previewZoomLevel"), 1.0), 1.25);
    EXPECT_EQ(reopened.stringValue(QStringLiteral("editorThemeRawValue")), QStringLiteral("nord"));
}

TEST_F(UserDefaultsTest, MissingOrUnreadableValuesGiveTheCallersDefault)
{
    UserDefaults defaults(iniPath());
    // Asking with true for one missing key and false for another shows that the answer is the
    // caller's and not a fixed value.
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("scrollPastEnd"), true));
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("collapseHexColors"), false));
    EXPECT_EQ(defaults.intValue(QStringLiteral("editorFontSize"), 14), 14);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("selectedThemeId"), QStringLiteral("synthetic-editorial")),
              QStringLiteral("synthetic-editorial"));

    // Both keys now exist but hold text that is neither a number nor a boolean; typed reads must
    // treat that like a missing value.
    defaults.setValue(QStringLiteral("editorFontSize"), QStringLiteral("large"));
    defaults.setValue(QStringLiteral("showLineNumbers"), QStringLiteral("maybe"));
    EXPECT_EQ(defaults.intValue(QStringLiteral("editorFontSize"), 14), 14);
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("showLineNumbers"), true));
}

TEST_F(UserDefaultsTest, JsonBlobRoundTripsAsCompactText)
{
    UserDefaults defaults(iniPath());
    QJsonArray themes;
    themes.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("mine")},
                              {QStringLiteral("baseFontSize"), 16}});
    defaults.setJSON(QStringLiteral("customDocumentThemes"), QJsonDocument(themes));

    // QJsonObject keeps its keys sorted, so baseFontSize comes before id although id was inserted
    // first.
    EXPECT_EQ(defaults.stringValue(QStringLiteral("customDocumentThemes")),
              QStringLiteral(R"([{"baseFontSize":16,"id":"mine"}])"));
    const auto read = defaults.json(QStringLiteral("customDocumentThemes"));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->array(), themes);
}

TEST_F(UserDefaultsTest, BadBlobDecodesToNothing)
{
    UserDefaults defaults(iniPath());
    // A stored blob that does not parse and a key never written give the same empty result.
    defaults.setValue(QStringLiteral("exportSettings"), QStringLiteral("{not json"));
    EXPECT_FALSE(defaults.json(QStringLiteral("exportSettings")).has_value());
    EXPECT_FALSE(defaults.json(QStringLiteral("neverWritten")).has_value());
}

TEST_F(UserDefaultsTest, ChangeSignalOnlyWhenTheValueChanges)
{
    UserDefaults defaults(iniPath());
    QSignalSpy spy(&defaults, &UserDefaults::valueChanged);
    defaults.setValue(QStringLiteral("spellCheckEnabled"), false);
    defaults.setValue(QStringLiteral("spellCheckEnabled"), false);
    defaults.setValue(QStringLiteral("spellCheckEnabled"), true);
    defaults.remove(QStringLiteral("spellCheckEnabled"));
    defaults.remove(QStringLiteral("spellCheckEnabled"));
    // Three signals from five calls: the first false, the change to true and the first remove.
    // Repeating false and removing an absent key stay silent.
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("spellCheckEnabled"));
}

// Setting what is stored already writes nothing: every write replaces the
// whole file and syncs it to disk, and the open documents' state is recorded
// every few seconds, mostly unchanged. A change is written as before.
TEST_F(UserDefaultsTest, TheSameValuesAgainLeaveTheFileUnwritten)
{
    // The inode number tells whether the file was replaced, since a rewrite puts a new file in its
    // place; -1 means there is no file.
    const auto fileIdentity = [this] {
        struct stat status{};
        return ::stat(QFile::encodeName(iniPath()).constData(), &status) == 0 ? qint64(status.st_ino) : qint64(-1);
    };
    UserDefaults defaults(iniPath());
    const QStringList paths{QStringLiteral("/notes/a.md"), QStringLiteral("/notes/b.md")};
    // Stores a list, a number, a boolean and a string, so that the comparison with the stored
    // value is tried for each kind.
    const auto record = [&](int fontSize) {
        defaults.setValue(QStringLiteral("savedOpenDocumentPaths"), paths);
        defaults.setValue(QStringLiteral("editorFontSize"), fontSize);
        defaults.setValue(QStringLiteral("showLineNumbers"), false);
        defaults.setValue(QStringLiteral("editorThemeRawValue"), QStringLiteral("nord"));
        defaults.sync();
    };
    record(17);
    const qint64 written = fileIdentity();
    // Without this, two failed lookups would both give -1 and the equality below would pass for no
    // file at all.
    ASSERT_GE(written, 0);
    record(17);
    EXPECT_EQ(fileIdentity(), written);
    // One differing value among four is enough to have the file written again.
    record(18);
    EXPECT_NE(fileIdentity(), written);
    // A fresh object reads from disk, showing that the rewrite kept the unchanged list beside the
    // new font size.
    EXPECT_EQ(UserDefaults(iniPath()).intValue(QStringLiteral("editorFontSize"), 0), 18);
    EXPECT_EQ(UserDefaults(iniPath()).stringListValue(QStringLiteral("savedOpenDocumentPaths")), paths);
}

// Files beside the settings file are never removed, at start or after a
// write: Qt's leftovers ("settings.ini.XXXXXX") cannot be told from a user's
// own copies, such as "settings.ini.Backup" or "settings.ini.BAK001".
TEST_F(UserDefaultsTest, FilesBesideTheSettingsFileAreKept)
{
    // The third name has the same shape as Qt's own leftovers, yet must be kept like the others.
    const QStringList names{QStringLiteral("settings.ini.Backup"), QStringLiteral("settings.ini.BAK001"),
                            QStringLiteral("settings.ini.aBcDeF"), QStringLiteral("settings.ini.bak")};
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    UserDefaults defaults(iniPath());
    defaults.setValue(QStringLiteral("editorFontSize"), 17);
    defaults.sync();
    for (const QString &name : names)
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(name))) << name.toStdString();
    // Confirms that a write really took place, as otherwise the kept files would prove nothing.
    EXPECT_EQ(UserDefaults(iniPath()).intValue(QStringLiteral("editorFontSize"), 0), 17);
}

} // namespace
