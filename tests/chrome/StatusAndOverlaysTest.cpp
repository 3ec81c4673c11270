/*
 * Drives the status bar, the path trail, the AI streaming bar, the undo pill and the focus mode
 * overlay as live widgets and checks what they display and report. Sizes are set by hand, because
 * the status bar and the trail choose what to show from the width they get. Clicks go through
 * QTest to the real buttons and are seen through callbacks that count or record them. The fade is
 * waited for in the event loop, while the shimmer is checked by setting its offset directly.
 */
#include "chrome/AIStreamingBar.h"
#include "chrome/AIUndoPill.h"
#include "chrome/FocusModeOverlay.h"
#include "chrome/PathBreadcrumbView.h"
#include "chrome/StatusBarView.h"

#include "ShownToolTip.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QTest>

namespace {

// Only the two counts are set; the other fields keep their defaults. The reading time in the
// figures follows from the words.
DocumentStatistics statistics(int words, int characters)
{
    DocumentStatistics stats;
    stats.wordCount = words;
    stats.characterCount = characters;
    return stats;
}

} // namespace

TEST(StatusBarViewTest, FiguresOnlyOnceThereAreStatistics)
{
    StatusBarView bar;
    // As wide as a window gives it: a narrow bar drops figures.
    bar.resize(800, 24);
    bar.show();
    EXPECT_EQ(bar.height(), 24);
    EXPECT_TRUE(bar.figureTexts().isEmpty());

    // Zero words read as 0 minutes, while a single word already counts as 1. Otherwise each full
    // 200 words make a minute: 12345 / 200 = 61.7 gives 61. The noun does not change for one,
    // hence "1 words".
    const struct
    {
        int words, characters;
        QStringList expected;
    } cases[] = {
        {0, 0, {"0 words", "0 chars", "0 min read"}},
        {1, 5, {"1 words", "5 chars", "1 min read"}},
        {10, 60, {"10 words", "60 chars", "1 min read"}},
        {12345, 70001, {"12,345 words", "70,001 chars", "61 min read"}},
    };
    for (const auto &c : cases) {
        bar.setStatistics(statistics(c.words, c.characters));
        EXPECT_EQ(bar.figureTexts(), c.expected);
    }
    // No statistics is not the same as statistics of zero, which still show three figures.
    bar.setStatistics(std::nullopt);
    EXPECT_TRUE(bar.figureTexts().isEmpty());
}

// As the bar narrows, the path's folders give way first, then the figures
// (characters, reading time, words); the document's name stays, whole while
// any figure shows, then shortened in its middle, never cut to its icon.
TEST(StatusBarViewTest, TheDocumentsNameOutlastsTheFigures)
{
    StatusBarView bar;
    const QString name = QStringLiteral("Quarterly planning notes");
    bar.setFileURL(QUrl::fromLocalFile(QDir::homePath() + "/Documents/Work/2024/" + name + ".md"));
    bar.setStatistics(statistics(12345, 70001));
    bar.resize(1000, StatusBarView::barHeight);
    bar.show();
    PathBreadcrumbView *crumb = bar.breadcrumb();
    // Delivers the queued layout requests and then forces the layout, so that the checks see the
    // new width and not the one before.
    const auto settle = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        bar.layout()->activate();
    };
    settle();
    ASSERT_EQ(bar.figureTexts().size(), 3);
    // The path has five parts counting the home folder, so even at full width two are behind the
    // ellipsis.
    ASSERT_EQ(crumb->buttons().size(), 3);
    EXPECT_TRUE(crumb->ellipsis());

    qsizetype figuresBefore = 3;
    for (int width : {1000, 700, 500, 400, 340, 300, 260, 220, 180, 140, 100}) {
        SCOPED_TRACE(width);
        bar.resize(width, StatusBarView::barHeight);
        settle();
        PathComponentButton *document = crumb->buttons().last();
        ASSERT_TRUE(document->isVisible());
        // The button's place is translated into the bar's coordinates, since its own position is
        // relative to its parent.
        const QRect shown(document->mapTo(&bar, QPoint(0, 0)), document->size());
        // Inside the bar's part for the path, clear of the figures.
        EXPECT_GE(shown.left(), 0);
        EXPECT_LE(shown.right(), crumb->geometry().right());
        EXPECT_GE(document->width(), document->shortestWidth());
        const qsizetype figures = bar.figureTexts().size();
        EXPECT_LE(figures, figuresBefore);
        figuresBefore = figures;
        // Both halves of the rule: the name is whole beside any figure, and it may be shortened
        // only after the last figure has gone.
        if (figures > 0)
            EXPECT_EQ(document->shownName(), name);
        if (width == 340)
            EXPECT_GE(figures, 1) << "the words stay beside a name of this length";
        if (width <= 140) {
            EXPECT_EQ(figures, 0);
            EXPECT_NE(document->shownName(), name);
            // 0x2026 is the single ellipsis character that stands where the middle of the name was
            // taken out.
            EXPECT_TRUE(document->shownName().contains(QChar(0x2026))) << document->shownName().toStdString();
        }
    }
}

TEST(PathBreadcrumbViewTest, UnsavedThenTheTrailOfTheFile)
{
    PathBreadcrumbView crumb;
    QStringList revealed;
    crumb.reveal = [&](const QString &path) { revealed << path; };
    crumb.setFileURL({});
    // As wide as a status bar leaves it: a narrow one leaves folders out.
    crumb.resize(600, crumb.height());
    crumb.show();
    EXPECT_TRUE(crumb.buttons().isEmpty());
    QStringList texts;
    for (auto *label : crumb.findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Unsaved"));

    const QString home = QDir::homePath();
    // The name holds a tag on purpose: shown as rich text, it would lose "<b>" and turn bold.
    const QString deep = home + "/Documents/Work/2024/<b>plan.md";
    crumb.setFileURL(QUrl::fromLocalFile(deep));
    const auto buttons = crumb.buttons();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("Work"));
    EXPECT_EQ(buttons[2]->text(), QStringLiteral("<b>plan")); // names are never markup
    // Tool tips show names as written, never as markup.
    EXPECT_EQ(shownToolTip(buttons[1]->toolTip()), home + "/Documents/Work/2024");
    EXPECT_EQ(shownToolTip(buttons[2]->toolTip()), deep);
    ASSERT_TRUE(crumb.ellipsis());
    EXPECT_EQ(shownToolTip(crumb.ellipsis()->toolTip()), deep);
    // The home folder, Documents, Work, 2024 and the file: five components, of which the last
    // three have buttons.
    EXPECT_EQ(crumb.components().size(), 5);

    QTest::mouseClick(buttons[1], Qt::LeftButton);
    QTest::mouseClick(buttons[2], Qt::LeftButton);
    // A folder's button reveals the path up to that folder, and the last button reveals the file
    // itself.
    EXPECT_EQ(revealed, (QStringList{home + "/Documents/Work/2024", deep}));

    // Save As somewhere shallow: a new trail without the ellipsis.
    crumb.setFileURL(QUrl::fromLocalFile(home + "/Notes/plan.md"));
    EXPECT_EQ(crumb.buttons().size(), 3);
    EXPECT_EQ(crumb.buttons()[0]->text(), QStringLiteral("~"));
    // The home folder, Notes and the file fit in three buttons, so nothing is left out.
    EXPECT_EQ(crumb.ellipsis(), nullptr);
}

TEST(AIStreamingBarTest, ShimmerIsFortyPercentAndSweepsWhileShown)
{
    AIStreamingBar bar;
    EXPECT_EQ(bar.shimmerOffset(), -1.0);
    for (int width : {100, 640, 1500}) {
        bar.resize(width, 2);
        EXPECT_DOUBLE_EQ(bar.shimmerRect().width(), 0.4 * width);
        // The left edge is the offset times the width. At -1 the band, 0.4 of the width, lies
        // wholly beyond the left end.
        EXPECT_DOUBLE_EQ(bar.shimmerRect().left(), -width);
    }
    bar.setShimmerOffset(0.5);
    // The loop left the bar 1500 wide, so 0.5 * 1500 = 750.
    EXPECT_DOUBLE_EQ(bar.shimmerRect().left(), 750);
    EXPECT_FALSE(bar.isAnimating());
    bar.show();
    EXPECT_EQ(bar.height(), 2);
    EXPECT_TRUE(bar.isAnimating());
    bar.hide();
    EXPECT_FALSE(bar.isAnimating());
}

TEST(AIUndoPillTest, EachButtonCallsItsActionOncePerClick)
{
    int undos = 0, keeps = 0;
    AIUndoPill pill([&] { ++undos; }, [&] { ++keeps; });
    pill.show();
    EXPECT_EQ(pill.undoButton()->text(), QStringLiteral("Undo"));
    EXPECT_EQ(pill.keepButton()->text(), QStringLiteral("Keep"));
    QTest::mouseClick(pill.undoButton(), Qt::LeftButton);
    EXPECT_EQ(undos, 1);
    EXPECT_EQ(keeps, 0);
    QTest::mouseClick(pill.keepButton(), Qt::LeftButton);
    // A second click counts again: the pill does not disable its buttons after the first.
    QTest::mouseClick(pill.keepButton(), Qt::LeftButton);
    EXPECT_EQ(undos, 1);
    EXPECT_EQ(keeps, 2);
}

TEST(FocusModeOverlayTest, PreviewButtonFollowsThePreviewState)
{
    const struct
    {
        bool previewVisible;
        const char *symbol;
        const char *tooltip;
    } cases[] = {
        {true, "eye.fill", "Hide Preview"},
        {false, "eye.slash", "Show Preview"},
    };
    int exits = 0, toggles = 0;
    FocusModeOverlay overlay([&] { ++exits; }, [&] { ++toggles; });
    for (const auto &c : cases) {
        EXPECT_EQ(FocusModeOverlay::previewSymbol(c.previewVisible), QString::fromLatin1(c.symbol));
        overlay.setPreviewVisible(c.previewVisible);
        EXPECT_EQ(overlay.previewButton()->toolTip(), QString::fromLatin1(c.tooltip));
    }
    EXPECT_EQ(overlay.exitButton()->toolTip(), QStringLiteral("Exit Focus Mode (Ctrl+Shift+F)"));

    // The controls are not faded in here, yet both buttons still answer clicks.
    overlay.show();
    QTest::mouseClick(overlay.previewButton(), Qt::LeftButton);
    QTest::mouseClick(overlay.exitButton(), Qt::LeftButton);
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(exits, 1);
}

TEST(FocusModeOverlayTest, ControlsFadeInAndOut)
{
    // No button is clicked in this test, so empty callbacks are enough.
    FocusModeOverlay overlay({}, {});
    overlay.show();
    EXPECT_EQ(overlay.opacity(), 0.0);
    overlay.setShowControls(true);
    // Runs the event loop until the fade ends or five seconds pass. The opacity must reach exactly
    // 1.0, not just come near it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return overlay.opacity() == 1.0; }, 5000));
    overlay.setShowControls(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return overlay.opacity() == 0.0; }, 5000));
}
