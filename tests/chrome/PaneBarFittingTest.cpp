// How a pane bar fits its width: words go before controls, controls go in
// the bar's order, and nothing goes while the bar fits.
#include "style/PaneBarFitting.h"

#include <gtest/gtest.h>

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
