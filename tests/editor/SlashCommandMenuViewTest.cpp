/*
 * Drives the slash command palette through simulated typing, keys and clicks, and checks which
 * commands run. PaletteFixture hands the menu view two callbacks that record runs and dismissals,
 * so the view is tested without an editor. The last test puts the palette in its overlay on a
 * window, where opening and closing also follow onboarding notifications. Commands are the real
 * ones, so the counts and ids depend on the command table.
 */
#include "editor/SlashCommandMenuView.h"
#include "editor/SlashCommandPaletteModel.h"
#include "editor/SlashCommandPaletteOverlay.h"
#include "editor/SlashCommandRow.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/OnboardingAction.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// The callbacks capture this and write to the two recording members, which are declared before the
// palette so that they exist before it and outlive it.
struct PaletteFixture {
    QStringList executed;
    int dismissals = 0;
    SlashCommandMenuView palette{SlashCommand::allCommands(),
                                 [this](const SlashCommand &command) { executed << command.id; },
                                 [this] { ++dismissals; }};

    // Searches all nested labels for an exact text. It doesn't ask whether a label is visible,
    // which matters because the palette is never shown in these tests.
    bool labelShown(const QString &text) const
    {
        for (const QLabel *label : palette.findChildren<QLabel *>()) {
            if (label->text() == text)
                return true;
        }
        return false;
    }
};

} // namespace

TEST(SlashCommandMenuView, TypingFiltersAndKeysDriveTheSelection)
{
    PaletteFixture fixture;
    QTest::keyClicks(fixture.palette.searchField(), QStringLiteral("table"));
    EXPECT_TRUE(fixture.labelShown(QStringLiteral("2 commands")));
    // The filter leaves two rows, toc and table. The first Down moves from row 0 to row 1 and the
    // second has nowhere to go, so Return runs table; wrapping round would run toc.
    QTest::keyClick(fixture.palette.searchField(), Qt::Key_Down);
    QTest::keyClick(fixture.palette.searchField(), Qt::Key_Down);
    QTest::keyClick(fixture.palette.searchField(), Qt::Key_Return);
    EXPECT_EQ(fixture.executed, QStringList{QStringLiteral("table")});
    QTest::keyClick(fixture.palette.searchField(), Qt::Key_Escape);
    // One dismissal after both Return and Escape means that Return itself does not call the
    // dismiss callback.
    EXPECT_EQ(fixture.dismissals, 1);
    EXPECT_EQ(fixture.executed.size(), 1);
}

TEST(SlashCommandMenuView, EmptyResultShowsTheMessageAndReturnDoesNothing)
{
    PaletteFixture fixture;
    EXPECT_TRUE(fixture.labelShown(QStringLiteral("92 commands")));
    QTest::keyClicks(fixture.palette.searchField(), QStringLiteral("qqqq"));
    EXPECT_TRUE(fixture.labelShown(QStringLiteral("No commands found")));
    EXPECT_TRUE(fixture.labelShown(QStringLiteral("0 commands")));
    QTest::keyClick(fixture.palette.searchField(), Qt::Key_Return);
    EXPECT_TRUE(fixture.executed.isEmpty());
}

TEST(SlashCommandMenuView, ClickingARowRunsItWhateverIsSelected)
{
    PaletteFixture fixture;
    QTest::keyClicks(fixture.palette.searchField(), QStringLiteral("#"));
    const QList<SlashCommandRow *> rows = fixture.palette.findChildren<SlashCommandRow *>();
    // Six rows also show that the rows of the unfiltered list are really gone, since a search of
    // the children would find hidden ones too.
    ASSERT_EQ(rows.size(), 6);
    // The palette was never laid out on screen, so the row gets a size that contains the click
    // point.
    rows.at(4)->resize(300, 30);
    QTest::mouseClick(rows.at(4), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(fixture.executed, QStringList{QStringLiteral("h5")});
    // The click runs h5 directly and leaves the keyboard selection on the first row.
    EXPECT_EQ(fixture.palette.model()->selectedIndex(), 0);
}

TEST(SlashCommandPaletteOverlay, OpensFreshClosesBeforeRunningAndFollowsTheTour)
{
    QWidget window;
    window.resize(800, 600);
    QStringList executed;
    bool paletteGoneWhenRun = false;
    // Declared ahead of its construction because the callback reads the pointer through a
    // reference; by the time a command runs it has been assigned.
    SlashCommandPaletteOverlay *overlay = nullptr;
    overlay = new SlashCommandPaletteOverlay(&window, [&](const SlashCommand &command) {
        executed << command.id;
        // Records the state at the moment of the call. Checking after Return would not show
        // whether the palette closed before or after the command ran.
        paletteGoneWhenRun = !overlay->isPaletteShown();
    });

    // The overlay listens on the default notification center, so posting there opens it with no
    // direct call.
    NotificationCenter::defaultCenter().post(Notifications::onboardingAction,
                                             QVariant::fromValue(OnboardingAction::openSlashMenu));
    ASSERT_TRUE(overlay->isPaletteShown());
    EXPECT_EQ(overlay->palette()->y(), SlashCommandPaletteOverlay::topSpace);
    QTest::keyClicks(overlay->palette()->searchField(), QStringLiteral("bold"));
    QTest::keyClick(overlay->palette()->searchField(), Qt::Key_Return);
    EXPECT_EQ(executed, QStringList{QStringLiteral("bold")});
    EXPECT_TRUE(paletteGoneWhenRun);

    // The palette was closed by running a command, so this toggle opens it, and the earlier search
    // text must not come back.
    overlay->togglePalette();
    EXPECT_EQ(overlay->palette()->searchField()->text(), QString()); // a fresh palette
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));   // the backdrop
    EXPECT_FALSE(overlay->isPaletteShown());

    // Opened again first, because the backdrop click closed it and the closing notification would
    // otherwise have nothing to prove.
    overlay->setPaletteShown(true);
    NotificationCenter::defaultCenter().post(Notifications::onboardingAction,
                                             QVariant::fromValue(OnboardingAction::closeSlashMenu));
    EXPECT_FALSE(overlay->isPaletteShown());
}
