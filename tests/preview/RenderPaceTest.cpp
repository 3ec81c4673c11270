#include "preview/RenderPace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int followDelay = 25;

// Keys `gap` ms apart from `start`, `count` of them; the time of the last.
qint64 typeKeys(RenderPace &pace, qint64 start, qint64 gap, int count)
{
    qint64 at = start;
    for (int i = 0; i < count; ++i, at += gap)
        pace.noteEdit(at);
    return at - gap;
}

// Two renders of edits that cost `ms` each: what the renders cost from then on.
void renders(RenderPace &pace, qint64 ms)
{
    pace.noteRenderCost(ms);
    pace.noteRenderCost(ms);
}

// A page update, of an edit unless told, handed over and done at `at`.
void pageUpdate(RenderPace &pace, qint64 at, qint64 ms, bool ofEdit = true)
{
    static quintptr page = 0;
    ++page;
    pace.notePageHandedOver(at, page, ofEdit);
    pace.notePageCost(at, ms, page);
}

// Two page updates of edits that cost `ms` each.
void pages(RenderPace &pace, qint64 ms)
{
    pageUpdate(pace, 0, ms);
    pageUpdate(pace, 0, ms);
}

// A cost measured, of an edit's update or of the text as it was opened.
struct Cost
{
    qint64 ms;
    bool ofEdit = true;
};

Cost opening(qint64 ms)
{
    return {ms, false};
}

} // namespace

TEST(RenderPaceTest, TheDelayFollowsWhatAnUpdateCostsAgainstTheTypingPause)
{
    struct Case
    {
        const char *what;
        qint64 keyGap;     // between the keys typed
        qint64 renderCost; // ms on the render thread
        qint64 pageCost;   // ms in the page
        int delayAtKey;    // the delay asked right after the last key
    };
    const Case cases[] = {
        {"a small note at a person's pace follows every key", 143, 4, 6, followDelay},
        {"fast typing with cheap updates still follows", 20, 5, 10, followDelay},
        {"an update under the floor follows fast typing too", 20, 60, 80, followDelay},
        {"a slow typist's pauses cover a dearer update", 400, 250, 100, followDelay},
        {"an update of a loaded machine dearer than the pauses still follows", 143, 120, 200, followDelay},
        {"an update of just under a second still follows", 143, 450, 540, followDelay},
        {"an update of over a second waits for a stop", 143, 600, 500, int(RenderPace::stopPauseMs)},
        {"seconds of render wait for a longer stop", 143, 26000, 1500, int(RenderPace::longestStopPauseMs)},
        {"seconds of page layout wait for a stop", 143, 40, 3000, int(RenderPace::stopPauseMs)},
    };
    for (const Case &c : cases) {
        RenderPace pace(followDelay);
        renders(pace, c.renderCost);
        // The page's rest has long passed by the time of the keys.
        pages(pace, c.pageCost);
        const qint64 last = typeKeys(pace, 100000, c.keyGap, 10);
        EXPECT_EQ(pace.typingGap(), c.keyGap) << c.what;
        // Nothing rendered since the first key: a preview that follows
        // renders at the latest a typing interval after that key.
        if (c.delayAtKey == followDelay)
            EXPECT_EQ(pace.renderDelay(last),
                      std::clamp<qint64>(100000 + RenderPace::typingIntervalMs - last, 0, followDelay))
                << c.what;
        else
            EXPECT_EQ(pace.renderDelay(last), c.delayAtKey) << c.what;
        // Right after a render, the short delay.
        pace.noteRenderStarted(last - RenderPace::typingIntervalMs);
        pace.noteEdit(last + c.keyGap);
        if (c.delayAtKey == followDelay)
            EXPECT_EQ(pace.renderDelay(last + c.keyGap), followDelay) << c.what;
    }
}

TEST(RenderPaceTest, AnUpdateThatWaitsStartsOnceTypingStopsAndNotWhileItGoesOn)
{
    RenderPace pace(followDelay);
    renders(pace, 3000);
    const qint64 last = typeKeys(pace, 1000, 150, 20);
    EXPECT_TRUE(pace.waitsForPause());
    EXPECT_TRUE(pace.holdsForTyping(last + 100));
    // Asked again part of the way into the pause, it waits for the rest.
    EXPECT_EQ(pace.renderDelay(last + 400), int(RenderPace::stopPauseMs) - 400);
    // Past the pause, typing has stopped: only the short delay is left.
    EXPECT_FALSE(pace.holdsForTyping(last + RenderPace::stopPauseMs));
    EXPECT_EQ(pace.renderDelay(last + 5000), followDelay);

    // An update under a second never holds anything back for typing, a
    // cheap one nor one a loaded machine makes dear.
    for (const qint64 cost : {3, 900}) {
        RenderPace following(followDelay);
        renders(following, cost);
        typeKeys(following, 1000, 150, 3);
        EXPECT_FALSE(following.waitsForPause()) << cost;
        EXPECT_FALSE(following.holdsForTyping(1301)) << cost;
    }
}

// A render of many seconds waits for a pause longer than a slow typist's
// gaps: keys a second apart are still typing, and only one render follows.
TEST(RenderPaceTest, ARenderOfManySecondsWaitsForALongerStop)
{
    struct Case
    {
        qint64 cost;
        qint64 pause;
    };
    const Case cases[] = {{1000, RenderPace::stopPauseMs},
                          {9000, 900},
                          {50000, RenderPace::longestStopPauseMs}};
    for (const Case &c : cases) {
        RenderPace pace(followDelay);
        renders(pace, c.cost);
        EXPECT_EQ(pace.stopPause(), c.pause) << c.cost;
    }

    RenderPace pace(followDelay);
    renders(pace, 50000);
    const qint64 last = typeKeys(pace, 1000, 1000, 3);
    EXPECT_EQ(pace.typingGap(), 1000);
    EXPECT_TRUE(pace.holdsForTyping(last + 1000));
    EXPECT_EQ(pace.renderDelay(last), int(RenderPace::longestStopPauseMs));
    EXPECT_FALSE(pace.holdsForTyping(last + RenderPace::longestStopPauseMs));
}

// Typing on at a person's pace, the preview is updated every few keys with
// the newest text, not at every key; the first key after a pause, and the
// text once typing stops, follow after the short delay.
TEST(RenderPaceTest, TypingOnUpdatesAtMostEveryTypingInterval)
{
    constexpr qint64 interval = RenderPace::typingIntervalMs;
    RenderPace pace(followDelay);
    renders(pace, 2);
    pages(pace, 4);

    // The first key after a pause: the short delay, whenever the last render was.
    pace.noteRenderStarted(9950);
    pace.noteEdit(10000);
    EXPECT_EQ(pace.renderDelay(10000), followDelay);
    pace.noteRenderStarted(10000 + followDelay);

    // The keys that follow within the interval wait for its end, each asking
    // for the same moment.
    const qint64 renderAt = 10000 + followDelay + interval;
    for (const qint64 key : {10143, 10286}) {
        pace.noteEdit(key);
        EXPECT_TRUE(pace.typingGoesOn(key));
        EXPECT_EQ(key + pace.renderDelay(key), renderAt) << key;
    }
    // A key past the interval is rendered after the short delay.
    pace.noteRenderStarted(renderAt);
    pace.noteEdit(renderAt + interval + 10);
    EXPECT_EQ(pace.renderDelay(renderAt + interval + 10), followDelay);

    // Once typing stops (no key for a stop's pause), only the short delay.
    pace.noteEdit(20000);
    pace.noteEdit(20100);
    pace.noteRenderStarted(20150);
    EXPECT_TRUE(pace.typingGoesOn(20200));
    EXPECT_EQ(pace.renderDelay(20200), int(20150 + interval - 20200));
    const qint64 stopped = 20100 + RenderPace::stopPauseMs;
    pace.noteRenderStarted(stopped - 50);
    EXPECT_FALSE(pace.typingGoesOn(stopped));
    EXPECT_EQ(pace.renderDelay(stopped), followDelay);
}

TEST(RenderPaceTest, TheNextRenderLeavesThePageAsLongAgainAsItTook)
{
    RenderPace pace(followDelay);
    renders(pace, 10);
    // The page reports 100 ms, done at 1000: nothing starts before 1100.
    pageUpdate(pace, 1000, 100);
    pace.noteEdit(1010);
    EXPECT_EQ(pace.renderDelay(1010), 90);
    EXPECT_EQ(pace.renderDelay(1090), followDelay);

    // Handed a new page, the page is taken to be as busy as last time, then
    // to rest as long, until it reports.
    const quintptr page = 7;
    pace.notePageHandedOver(2000, page, true);
    pace.noteEdit(2000);
    EXPECT_EQ(pace.renderDelay(2000), 200);
    pace.notePageCost(2050, 20, page);
    EXPECT_EQ(pace.renderDelay(2050), followDelay);
}

// The page's cost is wall time: the first patch after a page load, or one
// caught by a busy moment, can take seconds where the others take a fraction
// of one. Such an update alone leaves the preview following; two slow ones in
// a row hold it until typing stops. The page of the text as it was opened
// (loaded fresh, cold) counts for nothing.
TEST(RenderPaceTest, OneSlowPageUpdateAloneDoesNotHoldThePreview)
{
    struct Case
    {
        const char *what;
        std::vector<Cost> pageCosts; // in the order reported
        bool waits;
    };
    const Case cases[] = {
        {"the opening page slow to load", {opening(3000)}, false},
        {"the first page of an edit slow", {{3000}}, false},
        {"a slow first patch after a slow opening load", {opening(3000), {1500}}, false},
        {"a slow first patch after a quick load", {{300}, {1500}}, false},
        {"a quick patch after a slow load", {{3000}, {40}}, false},
        {"two slow updates in a row", {{300}, {1500}, {1400}}, true},
        {"a slow one between quick ones", {{40}, {2500}, {50}}, false},
        {"a slow page of another theme between slow ones", {{1500}, opening(40), {1400}}, true},
    };
    for (const Case &c : cases) {
        RenderPace pace(followDelay);
        renders(pace, 20);
        for (const Cost &cost : c.pageCosts) {
            pageUpdate(pace, 0, cost.ms, cost.ofEdit);
        }
        const qint64 last = typeKeys(pace, 100000, 143, 10);
        EXPECT_EQ(pace.waitsForPause(), c.waits) << c.what;
        EXPECT_EQ(pace.holdsForTyping(last + 100), c.waits) << c.what;
    }
}

TEST(RenderPaceTest, OnlyGapsWithinABurstOfTypingMakeThePause)
{
    RenderPace pace(followDelay);
    EXPECT_EQ(pace.typingGap(), 0);
    pace.noteEdit(0);
    pace.noteEdit(100000); // a pause, not a typing gap
    EXPECT_EQ(pace.typingGap(), 0);
    typeKeys(pace, 200000, 200, 2);
    EXPECT_EQ(pace.typingGap(), 200);
    // Later gaps move the average a quarter of the way.
    pace.noteEdit(200200 + 100);
    EXPECT_EQ(pace.typingGap(), 175);
    pace.noteEdit(500000);
    EXPECT_EQ(pace.typingGap(), 175);
}

// The first render of a note renders all of it, cold; the renders of the
// edits after it redo a block or two. It does not hold the preview while the
// user types; what holds it is two slow renders of edits in a row.
TEST(RenderPaceTest, TheFirstRenderAloneDoesNotDecideThePace)
{
    struct Case
    {
        const char *what;
        std::vector<Cost> renderCosts; // in the order measured
        bool waits;
    };
    const Case cases[] = {
        {"nothing measured yet", {}, false},
        {"the whole note just after opening", {opening(1130)}, false},
        {"a quick edit after a slow first render", {opening(1130), {8}}, false},
        {"an edit as slow as the first render", {opening(1130), {1080}}, false},
        {"two edits as slow as the first render", {opening(1130), {1080}, {1050}}, true},
        {"one slow render between quick ones", {{8}, {1500}, {9}}, false},
        {"two slow renders in a row", {{8}, {1500}, {1400}}, true},
        {"renders of many seconds", {{26000}, {25000}}, true},
        {"a quick render of another theme between slow ones", {{1500}, opening(8), {1400}}, true},
    };
    for (const Case &c : cases) {
        RenderPace pace(followDelay);
        pages(pace, 40);
        for (const Cost &cost : c.renderCosts)
            pace.noteRenderCost(cost.ms, cost.ofEdit);
        const qint64 last = typeKeys(pace, 100000, 143, 10);
        EXPECT_EQ(pace.waitsForPause(), c.waits) << c.what;
        EXPECT_EQ(pace.holdsForTyping(last + 100), c.waits) << c.what;
    }
}

// A long note just opened on a busy machine: its whole render and its fresh
// load took seconds, and so did the first edit's update (its page written
// into fresh memory, the page's scripts still cold), where every later one
// takes milliseconds. Typed into at once, the preview follows the keys from
// the first one on: the render timer, set anew at every key as the view
// model sets it, fires at least every typing interval. Also when the fresh
// load is told only after the first edit's page went to the preview.
TEST(RenderPaceTest, TheUpdatesOfTheTextAsOpenedNeverHoldTheEditsAfterIt)
{
    struct Case
    {
        const char *what;
        qint64 openingRender;
        qint64 openingPage;
        qint64 firstRender; // of the first edit
        qint64 firstPage;
        bool loadToldLate = false;
    };
    const Case cases[] = {
        {"a slow first edit", 19849, 1180, 1239, 105},
        {"a slow first edit and first patch", 22922, 2985, 849, 1300},
        {"as slow as the opening", 3000, 3000, 3000, 3000},
        {"the load told after the first edit's page went", 31698, 3956, 507, 1370, true},
    };
    constexpr qint64 gap = 143;
    // The pages: the placeholder shown while the note loads (never handed
    // over by the renders), the note as opened, then one an edit.
    constexpr quintptr placeholder = 1;
    constexpr quintptr openedPage = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RenderPace pace(followDelay);
        pace.notePageCost(1000, 3750, placeholder);
        ASSERT_FALSE(pace.editsWaiting());
        pace.noteRenderStarted(1000, 1024 * 1024);
        pace.noteRenderCost(c.openingRender, false);
        const qint64 opened = 1000 + c.openingRender;
        pace.notePageHandedOver(opened, openedPage, false);
        if (!c.loadToldLate)
            pace.notePageCost(opened + c.openingPage, c.openingPage, openedPage);

        // Keys from after the opening; each render is shown and its page
        // tells its cost at once, the first edit's at the costs above.
        const qint64 first = opened + c.openingPage + 1000;
        qint64 due = -1;
        std::vector<qint64> renderStarts;
        for (qint64 key = first; key < first + 20000; key += gap) {
            if (due >= 0 && due <= key) {
                ASSERT_TRUE(pace.editsWaiting());
                pace.noteRenderStarted(due, 1024 * 1024);
                const bool firstEdit = renderStarts.empty();
                renderStarts.push_back(due);
                const qint64 render = firstEdit ? c.firstRender : 2;
                const qint64 page = firstEdit ? c.firstPage : 40;
                const quintptr edited = 100 + renderStarts.size();
                pace.noteRenderCost(render, true);
                pace.notePageHandedOver(due + render, edited, true);
                if (firstEdit && c.loadToldLate)
                    pace.notePageCost(due + render, c.openingPage, openedPage);
                pace.notePageCost(due + render + page, page, edited);
            }
            pace.noteEdit(key);
            due = key + pace.renderDelay(key);
        }
        ASSERT_GE(renderStarts.size(), 2u);
        EXPECT_LE(renderStarts.front(), first + pace.typingInterval());
        // After the first edit's update, an update every typing interval
        // (the first key after one comes within a gap of it).
        for (size_t i = 2; i < renderStarts.size(); ++i)
            EXPECT_LE(renderStarts[i] - renderStarts[i - 1], pace.typingInterval() + gap) << i;
        EXPECT_FALSE(pace.waitsForPause());
    }
}

// Keys closer together than the short delay: each key asks for the render
// again, and the preview still follows every typing interval rather than
// waiting for the user to pause. The interval grows with the note.
TEST(RenderPaceTest, KeysFasterThanTheShortDelayStillUpdateEveryInterval)
{
    const struct
    {
        qsizetype length;
        qint64 interval;
    } notes[] = {{0, 300}, {20000, 307}, {256 * 1024, 400}, {1024 * 1024, 700}, {8 * 1024 * 1024, 1000}};
    for (const auto &note : notes) {
        for (const qint64 gap : {qint64(10), qint64(20), qint64(24), qint64(143)}) {
            RenderPace pace(followDelay);
            renders(pace, 30);
            pace.noteRenderStarted(0, note.length);
            pages(pace, 40);
            EXPECT_EQ(pace.typingInterval(), note.interval) << note.length;
            // The render timer as the view model runs it: every edit sets it
            // anew; it fires when no key comes before it.
            qint64 due = -1;
            std::vector<qint64> renderStarts;
            for (qint64 key = 10000; key < 16000; key += gap) {
                if (due >= 0 && due <= key) {
                    pace.noteRenderStarted(due, note.length);
                    renderStarts.push_back(due);
                }
                pace.noteEdit(key);
                due = key + pace.renderDelay(key);
            }
            ASSERT_FALSE(renderStarts.empty()) << gap;
            EXPECT_LE(renderStarts.front(), 10000 + note.interval) << gap << " " << note.length;
            for (size_t i = 1; i < renderStarts.size(); ++i) {
                EXPECT_GE(renderStarts[i] - renderStarts[i - 1], note.interval) << gap << " " << note.length;
                EXPECT_LE(renderStarts[i] - renderStarts[i - 1], note.interval + gap) << gap << " " << note.length;
            }
            EXPECT_GE(renderStarts.size(), size_t(6000 / (note.interval + gap))) << gap << " " << note.length;
        }
    }
}
