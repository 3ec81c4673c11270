/*
 * Checks how a search result's line is cut to a row of a given width with the match kept in view.
 * Both tests hand SearchRowText::fit a line, the match's place and a width, with a measure of ten
 * pixels per code unit, then read back the shown text and the range to colour. A table pins exact
 * excerpts, and a sweep over widths checks that the text fits and the match stays whole.
 */
#include "window/SearchRowText.h"

#include <gtest/gtest.h>

#include <QList>

namespace {

// Every code unit ten pixels wide: widths are easy to reason about.
int tenEach(QStringView text)
{
    return int(text.size()) * 10;
}

struct RowCase
{
    const char *name;
    QString line;
    // Start and length count code units of the line, while the width is in pixels: 300 leaves room
    // for 30 units, ellipses included.
    int matchStart;
    int matchLength;
    int available;
    QString expectedText;
    // The characters coloured, as shown.
    QString expectedMark;
};

QString times(QChar c, int n)
{
    return QString(n, c);
}

} // namespace

TEST(SearchRowTextTest, RowsKeepTheMatchInView)
{
    const QString ellipsis(QChar(0x2026));
    const QString emoji = QStringLiteral("\U0001F600");
    // In the middle case a quarter of 30 units is 7, spent on the ellipsis and six letters;
    // "zebra", 17 letters and an ellipsis fill the other 23. In the last case a quarter of 8 units
    // is 2, and after the ellipsis only half of the emoji would fit, so it goes entirely and a "b"
    // takes the room.
    const QList<RowCase> cases = {
        {"a line that fits shows whole", QStringLiteral("the zebra runs"), 4, 5, 1000,
         QStringLiteral("the zebra runs"), QStringLiteral("zebra")},
        {"a match in the middle of a long line keeps a quarter of the row before it",
         times(u'a', 50) + QStringLiteral("zebra") + times(u'b', 50), 50, 5, 300,
         ellipsis + times(u'a', 6) + QStringLiteral("zebra") + times(u'b', 17) + ellipsis, QStringLiteral("zebra")},
        {"a match near the end gives the spare room to the words before it",
         times(u'a', 100) + QStringLiteral("zebra"), 100, 5, 300, ellipsis + times(u'a', 24) + QStringLiteral("zebra"),
         QStringLiteral("zebra")},
        {"a match at the start keeps the line's start", QStringLiteral("zebra") + times(u'b', 100), 0, 5, 300,
         QStringLiteral("zebra") + times(u'b', 24) + ellipsis, QStringLiteral("zebra")},
        {"an excerpt that starts with an ellipsis marks its own match",
         ellipsis + QStringLiteral("dolor sit amet tempor or sed do eiusmod tempor incididunt ut labore"), 16, 6, 300,
         ellipsis + QStringLiteral(" amet tempor or sed do eiusm") + ellipsis, QStringLiteral("tempor")},
        {"a match wider than the row shows from its start", QStringLiteral("x") + times(u'm', 100), 1, 100, 100,
         ellipsis + times(u'm', 8) + ellipsis, times(u'm', 8)},
        {"without a match the line's start shows", times(u'a', 100), 0, 0, 100, times(u'a', 9) + ellipsis, {}},
        {"a cut never splits a character made of two code units",
         times(u'a', 40) + emoji + QStringLiteral("zebra") + times(u'b', 40), 42, 5, 80,
         ellipsis + QStringLiteral("zebrab") + ellipsis, QStringLiteral("zebra")},
    };
    for (const RowCase &c : cases) {
        SCOPED_TRACE(c.name);
        const SearchRowText::Shown shown = SearchRowText::fit(c.line, c.matchStart, c.matchLength, c.available, tenEach);
        EXPECT_EQ(shown.text, c.expectedText);
        // The mark counts from the start of the shown text, not of the line: in the excerpt that
        // starts with an ellipsis, the match moves from 16 to 7.
        EXPECT_EQ(shown.text.mid(shown.markStart, shown.markLength), c.expectedMark);
        EXPECT_LE(tenEach(shown.text), c.available);
    }
}

TEST(SearchRowTextTest, EveryWidthKeepsTheWholeMatchWhenItFits)
{
    // From a row just wide enough for the match to a row wider than the line.
    const QString line = QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod "
                                        "tempor incididunt ut labore et dolore magna aliqua");
    const int at = int(line.indexOf(QStringLiteral("tempor")));
    // 80 pixels hold the six letters and an ellipsis on each side. The line has 122 units, so from
    // 1220 on it fits uncut.
    for (int available = 80; available <= 1300; available += 10) {
        SCOPED_TRACE(available);
        const SearchRowText::Shown shown = SearchRowText::fit(line, at, 6, available, tenEach);
        EXPECT_LE(tenEach(shown.text), available);
        EXPECT_EQ(shown.text.mid(shown.markStart, shown.markLength), QStringLiteral("tempor"));
    }
}
