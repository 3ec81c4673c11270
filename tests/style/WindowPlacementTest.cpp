#include "style/WindowPlacement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

// Failures name the rectangles.
inline void PrintTo(const QRect &rect, std::ostream *out)
{
    *out << '(' << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height() << ')';
}

namespace {

// A frame with a title bar of 20 and borders of 1 round `client`.
WindowPlacement::Frame framed(const QRect &client)
{
    return {client.marginsAdded(QMargins(1, 20, 1, 1)), client};
}

} // namespace

// A window kept for the next start comes back where it was while that place
// is on a screen, and onto a screen when the screens changed since.
TEST(WindowPlacementTest, AKeptWindowStaysOnAScreen)
{
    const QRect left(0, 0, 1600, 1000);
    const QRect right(1600, 0, 1280, 800);
    const QSize minimum(340, 300);
    const struct
    {
        const char *name;
        WindowPlacement::Frame saved;
        QList<QRect> areas;
        QRect client; // where it comes back
    } cases[] = {
        {"on the screen: unchanged", framed({300, 200, 1000, 700}), {left}, {300, 200, 1000, 700}},
        {"at the screen's top-left corner: unchanged", framed({1, 20, 1000, 700}), {left}, {1, 20, 1000, 700}},
        {"on the second screen: unchanged", framed({1700, 50, 1000, 700}), {left, right}, {1700, 50, 1000, 700}},
        {"second screen gone: onto the first", framed({1700, 50, 1000, 700}), {left}, {599, 50, 1000, 700}},
        {"half off the right edge: pulled in", framed({1200, 200, 1000, 700}), {left}, {599, 200, 1000, 700}},
        {"title bar above the screen: pulled down", framed({300, -300, 1000, 700}), {left}, {300, 20, 1000, 700}},
        {"far away: onto the first screen", framed({-90000, 90000, 1000, 700}), {left, right}, {1, 299, 1000, 700}},
        {"larger than the screen now: shrunk to it", framed({0, 0, 2400, 1400}), {left}, {1, 20, 1598, 979}},
        {"mostly on the second screen: kept there",
         framed({1500, 100, 1000, 600}),
         {left, right},
         {1601, 100, 1000, 600}},
        {"smaller than the window can be: its minimum", framed({300, 200, 10, 10}), {left}, {300, 200, 340, 300}},
        {"no frame known: the client stands for it", {{}, {300, -40, 800, 600}}, {left}, {300, 0, 800, 600}},
        {"no screen at all: as saved", framed({-5000, 0, 800, 600}), {}, {-5000, 0, 800, 600}},
        {"a work area below a panel", framed({100, 0, 800, 600}), {QRect(0, 32, 1600, 968)}, {100, 52, 800, 600}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const WindowPlacement::Frame kept = WindowPlacement::keptOnScreen(c.saved, c.areas, minimum);
        EXPECT_EQ(kept.client, c.client);
        // The frame goes with its client, and lies on a screen.
        if (!c.areas.isEmpty()) {
            EXPECT_EQ(kept.frame.marginsRemoved(c.saved.frame.contains(c.saved.client)
                                                    ? QMargins(1, 20, 1, 1)
                                                    : QMargins()),
                      kept.client);
            EXPECT_TRUE(std::any_of(c.areas.cbegin(), c.areas.cend(),
                                    [&](const QRect &area) { return area.contains(kept.frame); }));
        }
    }
}
