// The settings window's tab rule and the General and Export pages' models,
// over a store of their own.
#include "settings/ExportSettingsPageModel.h"
#include "settings/GeneralSettingsModel.h"
#include "settings/SettingsTab.h"
#include "settings/SettingsView.h"

#include "platform/UserDefaults.h"

#include <QAbstractButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Gives a test an ini file of its own in a temporary directory, so nothing leaks between tests or
// into the user's settings. The order of the members matters: the path for `defaults` comes from
// `dir`, which must be built first and is destroyed last, after `defaults` has let go of the file.
struct Store
{
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("s.ini"))};
};

} // namespace

TEST(SettingsTabTest, StoredTextSelectsExactlyOneTabAndStaysAsStored)
{
    // The match is exact, in case and in spaces: "ai" selects the AI tab, while "AI" and " ai"
    // fall back to General just as absent text does. An empty string is a row of its own because
    // it counts as stored, and the checks on the key below tell it from nullptr.
    const struct
    {
        const char *stored; // nullptr: absent
        SettingsTab shown;
    } rows[] = {
        {nullptr, SettingsTab::general}, {"Themes", SettingsTab::general}, {"", SettingsTab::general},
        {"general", SettingsTab::general}, {"themes", SettingsTab::themes}, {"export", SettingsTab::exportTab},
        {"ai", SettingsTab::ai}, {"AI", SettingsTab::general}, {" ai", SettingsTab::general},
    };
    for (const auto &row : rows) {
        Store store;
        if (row.stored)
            store.defaults.setValue(SettingsTabs::selectedTabKey, QString::fromUtf8(row.stored));
        // Built after the write, so the first reading of the store is what decides the tab.
        SettingsView view(store.defaults);
        EXPECT_EQ(view.currentTab(), row.shown) << (row.stored ? row.stored : "(absent)");
        EXPECT_TRUE(view.tabButton(row.shown)->isChecked());
        // Building the window writes nothing.
        EXPECT_EQ(store.defaults.contains(SettingsTabs::selectedTabKey), row.stored != nullptr);
        // The fallback must not be written back: "AI" shows General, yet the store still holds
        // "AI" afterwards.
        if (row.stored)
            EXPECT_EQ(store.defaults.stringValue(SettingsTabs::selectedTabKey), QString::fromUtf8(row.stored));
    }
}

TEST(SettingsTabTest, AClickStoresTheTabAndAWriteFromElsewhereSelectsIt)
{
    Store store;
    // "Themes" matches no tab, so General shows while the store says something else. That makes
    // the click on General below worth testing: it changes no tab but still has to replace the
    // stored text with "general".
    store.defaults.setValue(SettingsTabs::selectedTabKey, QStringLiteral("Themes"));
    SettingsView view(store.defaults);
    QWidget *generalPage = view.currentPage();
    view.tabButton(SettingsTab::general)->click();
    EXPECT_EQ(store.defaults.stringValue(SettingsTabs::selectedTabKey), QStringLiteral("general"));
    EXPECT_EQ(view.currentPage(), generalPage) << "the current tab clicked again keeps its page";

    view.tabButton(SettingsTab::exportTab)->click();
    EXPECT_EQ(store.defaults.stringValue(SettingsTabs::selectedTabKey), QStringLiteral("export"));
    EXPECT_EQ(view.currentTab(), SettingsTab::exportTab);

    // Written straight to the store, with no call on the view. The checks follow at once without
    // running the event loop, so the view has to react within setValue().
    store.defaults.setValue(SettingsTabs::selectedTabKey, QStringLiteral("ai"));
    EXPECT_EQ(view.currentTab(), SettingsTab::ai);
    EXPECT_TRUE(view.tabButton(SettingsTab::ai)->isChecked());
    EXPECT_FALSE(view.tabButton(SettingsTab::exportTab)->isChecked());

    int built = 0;
    // The AI tab is already showing here, so the factory has to run at once; otherwise the page
    // would not appear until the user left the tab and came back.
    view.setAIPageFactory([&built] {
        ++built;
        return new QWidget;
    });
    EXPECT_EQ(built, 1) << "a factory given while its tab shows builds the page";
    view.selectTab(SettingsTab::general);
    view.selectTab(SettingsTab::ai);
    EXPECT_EQ(built, 2) << "each switch builds the page afresh";
}

// A step is 1 point and is taken only from inside the bound it moves towards: up below 32, down
// above 10. Stored sizes outside the bounds are not pulled in, so 40 stays 40 on "+" and becomes
// 39 on "-". The subtitle drops the fraction rather than rounding: 14.6 plus 1 is 15.6 and reads
// "15 pt".
TEST(GeneralSettingsModelTest, FontSizeStepsStrictlyInsideItsBounds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Text that is no number and NaN both count as the default of 14, so one "+" gives 15. The
    // invalid QVariant of the last row means that nothing is stored.
    const struct
    {
        QVariant stored;
        const char *steps;
        double expected;
        const char *subtitle;
    } rows[] = {
        {10.0, "-", 10, "10 pt"},   {32.0, "+", 32, "32 pt"},   {31.0, "++", 32, "32 pt"},
        {14.6, "+", 15.6, "15 pt"}, {40.0, "-", 39, "39 pt"},   {40.0, "+", 40, "40 pt"},
        {9.5, "+", 10.5, "10 pt"},  {9.5, "-", 9.5, "9 pt"},    {QStringLiteral("big"), "+", 15, "15 pt"},
        {nan, "+", 15, "15 pt"},    {QVariant(), "", 14, "14 pt"},
    };
    for (const auto &row : rows) {
        Store store;
        if (row.stored.isValid())
            store.defaults.setValue(QStringLiteral("editorFontSize"), row.stored);
        GeneralSettingsModel model(store.defaults);
        // Each character of `steps` is one press, so "++" from 31 reaches 32 with the first and is
        // refused on the second.
        for (const char *step = row.steps; *step; ++step)
            *step == '+' ? model.increaseFontSize() : model.decreaseFontSize();
        EXPECT_DOUBLE_EQ(model.editorFontSize(), row.expected) << row.stored.toString().toStdString() << row.steps;
        EXPECT_EQ(model.fontSizeSubtitle(), QString::fromUtf8(row.subtitle)) << row.stored.toString().toStdString();
    }
}

TEST(GeneralSettingsModelTest, AnEmptyStoreShowsTheDefaultsAndWritesNothing)
{
    Store store;
    GeneralSettingsModel model(store.defaults);
    EXPECT_TRUE(model.showLineNumbers());
    EXPECT_EQ(model.fontSizeSubtitle(), QStringLiteral("14 pt"));
    EXPECT_EQ(model.editorFontSubtitle(), QStringLiteral("System Mono"));
    EXPECT_EQ(model.colorThemeSubtitle(), QStringLiteral("tallowPress Dark"));
    EXPECT_TRUE(model.spellCheckEnabled());
    EXPECT_FALSE(model.collapseHexColors());
    EXPECT_EQ(model.defaultViewMode(), 1);
    EXPECT_TRUE(model.scrollSyncEnabled());
    EXPECT_TRUE(model.scrollPastEnd());
    EXPECT_FALSE(model.showWelcomeOnLaunch());
    // Checked after every getter above has run, so that a getter which saved its default while
    // reading would be caught as well.
    for (const QString &key : GeneralSettingsModel::keys())
        EXPECT_FALSE(store.defaults.contains(key)) << key.toStdString();
}

TEST(GeneralSettingsModelTest, SubtitlesOfOddStoredValues)
{
    Store store;
    // Built before anything is stored, so the getters below have to show later writes and not
    // values taken at construction.
    GeneralSettingsModel model(store.defaults);
    store.defaults.setValue(QStringLiteral("editorThemeRawValue"), QStringLiteral("system"));
    EXPECT_EQ(model.colorThemeSubtitle(), QStringLiteral("System"));
    // An unknown theme reads as "System" for display only; the stored text survives.
    store.defaults.setValue(QStringLiteral("editorThemeRawValue"), QStringLiteral("Vesk-Dark"));
    EXPECT_EQ(model.colorThemeSubtitle(), QStringLiteral("System"));
    EXPECT_EQ(store.defaults.stringValue(QStringLiteral("editorThemeRawValue")), QStringLiteral("Vesk-Dark"));
    model.setEditorFontFamily(QStringLiteral("Fira Code"));
    EXPECT_EQ(model.editorFontSubtitle(), QStringLiteral("Fira Code"));
    store.defaults.setValue(QStringLiteral("showLineNumbers"), QStringLiteral("perhaps"));
    EXPECT_TRUE(model.showLineNumbers()) << "a value of the wrong type reads as its default";
}

TEST(ExportSettingsPageModelTest, SubtitlesAndPickerIndexes)
{
    // Absent and unrecognised text differ. With nothing stored, the first choice shows with index
    // 0. Text that matches no choice, such as "A4" for "a4", gives a plain fallback subtitle and
    // index -1, so the picker has no current entry although the subtitle names one.
    const struct
    {
        const char *paper;       // nullptr: absent
        const char *orientation; // nullptr: absent
        const char *paperSubtitle;
        int paperIndex;
        const char *orientationSubtitle;
        int orientationIndex;
    } rows[] = {
        {nullptr, nullptr, "US Letter (8.5 × 11 in)", 0, "Portrait", 0},
        {"a4", "landscape", "A4 (210 × 297 mm)", 7, "Landscape", 1},
        {"A4", "Landscape", "Letter", -1, "Portrait", -1},
        {"custom", "portrait", "Custom", 13, "Portrait", 0},
    };
    for (const auto &row : rows) {
        Store store;
        if (row.paper)
            store.defaults.setValue(ExportSettingsPageModel::paperSizeKey, QString::fromUtf8(row.paper));
        if (row.orientation)
            store.defaults.setValue(ExportSettingsPageModel::orientationKey, QString::fromUtf8(row.orientation));
        ExportSettingsPageModel model(store.defaults);
        EXPECT_EQ(model.paperSizeSubtitle(), QString::fromUtf8(row.paperSubtitle));
        EXPECT_EQ(model.paperSizeIndex(), row.paperIndex);
        EXPECT_EQ(model.orientationSubtitle(), QString::fromUtf8(row.orientationSubtitle));
        EXPECT_EQ(model.orientationIndex(), row.orientationIndex);
        // No row stores these two switches, so both read as their default, on.
        EXPECT_TRUE(model.includePageNumbers());
        EXPECT_TRUE(model.useLastLocation());
    }
}
