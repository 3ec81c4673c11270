// The welcome sheet's rules and the shortcuts card's rows.
#include "onboarding/KeyboardShortcutsView.h"
#include "onboarding/WelcomeModel.h"

#include "platform/UserDefaults.h"
#include "window/WelcomeDecision.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Store
{
    // Declared first because the store's path is made from it. Each Store has its own directory,
    // so no value passes from one case to another.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("s.ini"))};
};

using B = WelcomeModel::Button;

// Reduces the footer to its button kinds, in display order, so that one comparison checks both
// choice and order.
QList<B> roles(const WelcomeModel &model)
{
    QList<B> result;
    for (const auto &button : model.footerButtons())
        result.append(button.button);
    return result;
}

} // namespace

TEST(WelcomeTest, MajorMinorVersions)
{
    const struct
    {
        const char *version;
        const char *expected;
    } rows[] = {{"1.4.1", "1.4"}, {"1..4", "1.4"}, {"5", "5"}, {"", ""}, {"...", ""}};
    // Empty parts are dropped before the first two are taken: "1..4" gives 1 and 4, and "..."
    // leaves nothing. A single part stands alone, without an added zero.
    for (const auto &row : rows)
        EXPECT_EQ(WelcomeDecision::majorMinor(QString::fromUtf8(row.version)), QString::fromUtf8(row.expected))
            << row.version;
}

TEST(WelcomeTest, HeightsFollowTheVariantAndWhatsNew)
{
    // The application version is process-wide state, so it is set before any model or version
    // lookup here.
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    const struct
    {
        bool firstLaunch;
        bool seen;
        // News adds 200 to the returning user's sheet, 440 to 640, but only 80 to the first-launch
        // one, 640 to 720. The height is thus no plain sum of two parts, and each combination
        // needs its own row.
        int height;
    } rows[] = {{false, true, 440}, {false, false, 640}, {true, true, 640}, {true, false, 720}};
    for (const auto &row : rows) {
        Store store;
        store.defaults.setValue(WelcomeModel::hasCompletedOnboardingKey, !row.firstLaunch);
        // An unseen row leaves the key unset, so a missing value has to count as not seen.
        if (row.seen)
            store.defaults.setValue(WelcomeModel::whatsNewSeenKey, WelcomeModel::currentMajorMinorVersion());
        WelcomeModel model(store.defaults, false, {});
        EXPECT_EQ(model.sheetHeight(), row.height) << row.firstLaunch << row.seen;
    }
    Store store;
    WelcomeModel fresh(store.defaults, false, {});
    // Nothing is stored yet, so this model starts as a first launch with news, at 720. Marking it
    // seen lowers the same model to 640 and also writes the version to the store.
    fresh.markWhatsNewSeen();
    EXPECT_EQ(fresh.sheetHeight(), 640);
    EXPECT_EQ(store.defaults.stringValue(WelcomeModel::whatsNewSeenKey), WelcomeModel::currentMajorMinorVersion());
    WelcomeModel forced(store.defaults, true, {});
    EXPECT_TRUE(forced.showsWhatsNew()) << "forced mode shows a version already seen";
}

TEST(WelcomeTest, FooterAndRecentDocuments)
{
    Store store;
    // A new model is built for each check, after the store has changed. Completing onboarding
    // swaps the first and last buttons; completing the tour, a separate key, removes the tour
    // button.
    EXPECT_EQ(roles(WelcomeModel(store.defaults, false, {})), (QList<B>{B::userGuide, B::takeTheTour, B::getStarted}));
    store.defaults.setValue(WelcomeModel::hasCompletedOnboardingKey, true);
    EXPECT_EQ(roles(WelcomeModel(store.defaults, false, {})), (QList<B>{B::newDocument, B::takeTheTour, B::continueButton}));
    store.defaults.setValue(WelcomeModel::tourCompletionKey, true);
    EXPECT_EQ(roles(WelcomeModel(store.defaults, false, {})), (QList<B>{B::newDocument, B::continueButton}));

    QStringList twelve;
    for (int i = 0; i < 12; ++i)
        twelve.append(QStringLiteral("/home/a/Docs/Note %1.md").arg(i));
    // Only the last suffix is cut from the name, so "Notes.final.md" keeps its inner dot.
    twelve[0] = QStringLiteral("/home/a/Docs/Notes.final.md");
    const auto rows = WelcomeModel(store.defaults, false, twelve).recentRows();
    // Twelve paths are cut to eight rows from the front of the list. The assertion ends the test
    // here if the size is wrong, before the first row is read.
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows.first().name, QStringLiteral("Notes.final"));
    EXPECT_EQ(rows.first().folder, QStringLiteral("/home/a/Docs"));
}

TEST(WelcomeTest, TheShortcutsCardComesFromTheTable)
{
    const auto rows = KeyboardShortcutsView::rows();
    EXPECT_EQ(rows.size(), 31);
    // Collected by a membership check, so a section counts once even if its rows are not next to
    // each other.
    QStringList sections;
    for (const auto &row : rows)
        if (!sections.contains(row.section))
            sections.append(row.section);
    EXPECT_EQ(sections.size(), 8);
    for (const auto &row : rows) {
        if (row.description == QStringLiteral("Export..."))
            EXPECT_EQ(KeyboardShortcutsView::chip(row), QStringLiteral("Ctrl+Shift+E"));
        // A row without a command has no shortcut to look up, so its chip is a fixed text.
        if (!row.command)
            EXPECT_EQ(KeyboardShortcutsView::chip(row), QStringLiteral("Insert +"));
    }
}
