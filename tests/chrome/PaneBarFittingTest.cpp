// How a pane bar fits its width: words go before controls, controls go in
// the bar's order, and nothing goes while the bar fits; and when a bar of
// widgets fits itself.
#include "style/PaneBarFitter.h"
#include "style/PaneBarFitting.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QWidget>

#include <memory>

using PaneBarFitting::Fit;

TEST(PaneBarFitting, WordsGoFirstThenControlsInTheBarsOrder)
{
    // A chip (60, or 20 as a symbol), a toggle (100 / 28), a zoom group (90,
    // no form without words) and a button (22); 16 of insets, 6 between.
    const PaneBarFitting::Bar bar{{{60, 20}, {100, 28}, {90, 0}, {22, 0}}, 16, 6};
    const QList<PaneBarFitting::Step> steps = {{1, Fit::iconOnly}, {0, Fit::iconOnly}, {2, Fit::iconOnly},
                                               {2, Fit::hidden}, {0, Fit::hidden}};
    ASSERT_EQ(PaneBarFitting::widthOf(bar, {}), 16 + 60 + 100 + 90 + 22 + 3 * 6);

    const struct
    {
        int available;
        QList<Fit> expected;
    } cases[] = {
        {400, {Fit::full, Fit::full, Fit::full, Fit::full}},
        {306, {Fit::full, Fit::full, Fit::full, Fit::full}}, // exactly the whole bar
        {305, {Fit::full, Fit::iconOnly, Fit::full, Fit::full}},
        {234, {Fit::full, Fit::iconOnly, Fit::full, Fit::full}},
        {233, {Fit::iconOnly, Fit::iconOnly, Fit::full, Fit::full}},
        // The zoom group has no symbol-only form: it leaves whole.
        {194, {Fit::iconOnly, Fit::iconOnly, Fit::full, Fit::full}},
        {193, {Fit::iconOnly, Fit::iconOnly, Fit::hidden, Fit::full}},
        {97, {Fit::hidden, Fit::iconOnly, Fit::hidden, Fit::full}},
        // Narrower than everything that may go: what stays, stays whole.
        {10, {Fit::hidden, Fit::iconOnly, Fit::hidden, Fit::full}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PaneBarFitting::fit(bar, steps, c.available), c.expected) << c.available;
}

TEST(PaneBarFitting, StepsNeverWidenAControlAndSkipUnknownOnes)
{
    const PaneBarFitting::Bar bar{{{50, 20}, {40, 0}}, 0, 0};
    // Hidden first: a later icon-only step for the same chip brings nothing back.
    EXPECT_EQ(PaneBarFitting::fit(bar, {{0, Fit::hidden}, {0, Fit::iconOnly}, {7, Fit::hidden}}, 10),
              (QList<Fit>{Fit::hidden, Fit::full}));
    EXPECT_EQ(PaneBarFitting::fit(bar, {}, 10), (QList<Fit>{Fit::full, Fit::full}));
}

TEST(PaneBarFitting, GiveWayOrderNamesStepsByWidgetAndPassesOverOthers)
{
    QWidget chip, toggle, zoom, notOnTheBar;
    PaneBarFitting::GiveWayOrder order({&chip, &toggle, &zoom});
    order.add({&toggle, nullptr, &chip}, Fit::iconOnly);
    order.add(&notOnTheBar, Fit::hidden);
    order.add(nullptr, Fit::hidden);
    order.add({&zoom, &chip}, Fit::hidden);

    const QList<PaneBarFitting::Step> expected = {
        {1, Fit::iconOnly}, {0, Fit::iconOnly}, {2, Fit::hidden}, {0, Fit::hidden}};
    ASSERT_EQ(order.steps().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(order.steps()[i].control, expected[i].control) << i;
        EXPECT_EQ(order.steps()[i].fit, expected[i].fit) << i;
    }
}

TEST(PaneBarFitting, ABarForARowTakesItsInsetsAndSpacing)
{
    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    layout->setContentsMargins(4, 2, 6, 2);
    layout->setSpacing(3);
    layout->addWidget(new QWidget(&row));

    const PaneBarFitting::Bar bar = PaneBarFitting::barFor(*layout);
    EXPECT_EQ(bar.fixedWidth, 4 + 6);
    EXPECT_EQ(bar.spacing, 3);
    EXPECT_TRUE(bar.controls.isEmpty());
}

TEST(PaneBarFitter, FitsOnEachResizeAndOnceLaidOutOnTheNextTurn)
{
    QWidget window;
    auto *bar = new QWidget(&window);
    window.resize(400, 100);
    window.show();
    auto fits = std::make_shared<int>(0);
    auto fitter = std::make_unique<PaneBarFitter>(*bar, [fits] { ++*fits; });

    bar->resize(300, 30);
    EXPECT_EQ(*fits, 1);
    bar->resize(200, 30);
    EXPECT_EQ(*fits, 2);

    fitter->fitOnceLaidOut();
    EXPECT_EQ(*fits, 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(*fits, 3);

    // Once the bar's fitter is gone, neither a waiting fit nor a resize runs.
    fitter->fitOnceLaidOut();
    fitter.reset();
    QCoreApplication::processEvents();
    bar->resize(100, 30);
    EXPECT_EQ(*fits, 3);
}
