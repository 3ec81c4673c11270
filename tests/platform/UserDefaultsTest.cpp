#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class UserDefaultsTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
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
        defaults.sync();
    }
    UserDefaults reopened(iniPath());
    EXPECT_FALSE(reopened.boolValue(QStringLiteral("showLineNumbers"), true));
    EXPECT_EQ(reopened.intValue(QStringLiteral("editorFontSize"), 14), 17);
    EXPECT_DOUBLE_EQ(reopened.doubleValue(QStringLiteral("previewZoomLevel"), 1.0), 1.25);
    EXPECT_EQ(reopened.stringValue(QStringLiteral("editorThemeRawValue")), QStringLiteral("nord"));
}

TEST_F(UserDefaultsTest, MissingOrUnreadableValuesGiveTheCallersDefault)
{
    UserDefaults defaults(iniPath());
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("scrollPastEnd"), true));
    EXPECT_FALSE(defaults.boolValue(QStringLiteral("collapseHexColors"), false));
    EXPECT_EQ(defaults.intValue(QStringLiteral("editorFontSize"), 14), 14);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("selectedThemeId"), QStringLiteral("synthetic-editorial")),
              QStringLiteral("synthetic-editorial"));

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

    EXPECT_EQ(defaults.stringValue(QStringLiteral("customDocumentThemes")),
              QStringLiteral(R"([{"baseFontSize":16,"id":"mine"}])"));
    const auto read = defaults.json(QStringLiteral("customDocumentThemes"));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->array(), themes);
}

TEST_F(UserDefaultsTest, BadBlobDecodesToNothing)
{
    UserDefaults defaults(iniPath());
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
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("spellCheckEnabled"));
}

// A write of QSettings killed at its rename leaves "settings.ini.XXXXXX";
// such leftovers go at start and after the next write, and nothing else
// beside the file does.
TEST_F(UserDefaultsTest, LeftoversOfInterruptedWritesAreRemoved)
{
    const struct
    {
        const char *name;
        bool removed;
    } files[] = {
        {"settings.ini.aBcDeF", true}, {"settings.ini.QwErTy", true},   {"settings.ini.bak", false},
        {"settings.ini.aBcDeFg", false}, {"settings.ini-aBcDeF", false}, {"other.ini.aBcDeF", false},
    };
    const auto makeAll = [&] {
        for (const auto &row : files) {
            QFile file(dir.filePath(QString::fromLatin1(row.name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("half");
        }
    };
    const auto check = [&](const char *when) {
        for (const auto &row : files)
            EXPECT_EQ(QFileInfo::exists(dir.filePath(QString::fromLatin1(row.name))), !row.removed) << row.name << when;
    };
    makeAll();
    UserDefaults defaults(iniPath());
    check("at start");
    makeAll();
    defaults.setValue(QStringLiteral("editorFontSize"), 17);
    defaults.sync();
    check("after a write");
}

} // namespace
