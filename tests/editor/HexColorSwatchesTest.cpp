/*
 * Checks how hex colour codes are found in text, how much of each is painted as a swatch, which
 * code a clicked character belongs to, and how a picked colour is written back. Starts and lengths
 * are in characters and include the leading #.
 */
#include "editor/HexColorSwatches.h"

#include <gtest/gtest.h>

using namespace HexColorSwatches;

TEST(HexColorSwatchesTest, UsableCodes)
{
    struct Case
    {
        const char *text;
        int codes;
    };
    // Three, four, six or eight digits make a code; five or seven do not, and a letter directly
    // after the digits rules the code out.
    const Case cases[] = {
        {"#fff", 1}, {"#ffff", 1}, {"#ffffff", 1}, {"#ffffff80", 1}, {"#fffff", 0},
        {"#fffffff", 0}, {"#ffffffg", 0}, {"#bad #cafe #123", 3}, {"no code", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(colorCodes(QString::fromUtf8(c.text)).size(), c.codes);
    }
    // The second argument is added to each start: the # at index 2 is reported at 12. The last
    // digit pair is alpha, so 80 gives 128.
    const auto codes = colorCodes(QStringLiteral("x #ff000080"), 10);
    ASSERT_EQ(codes.size(), 1);
    EXPECT_EQ(codes.first().start, 12);
    EXPECT_EQ(codes.first().length, 9);
    EXPECT_EQ(codes.first().color, QColor(255, 0, 0, 128));
}

TEST(HexColorSwatchesTest, PaintedRangeFollowsCollapseAndCaret)
{
    const QString text = QStringLiteral("a #ff8800 b");
    struct Case
    {
        bool collapse;
        int caret;
        int length;
    };
    // The code covers 2 to 8. Uncollapsed, only the # is painted. Collapsed, all 7 characters are,
    // unless the caret touches the code; both edges count, so 2 and 9 give 1 while 0 and 10 give
    // 7.
    const Case cases[] = {
        {false, -1, 1}, {false, 5, 1}, {true, -1, 7}, {true, 0, 7}, {true, 2, 1}, {true, 9, 1}, {true, 10, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.collapse << " caret " << c.caret);
        const auto painted = swatches(text, 0, c.collapse, c.caret);
        ASSERT_EQ(painted.size(), 1);
        EXPECT_EQ(painted.first().start, 2);
        EXPECT_EQ(painted.first().length, c.length);
    }
}

TEST(HexColorSwatchesTest, ClickHitsEveryCharacterOfThreeFourSixAndEightDigitCodes)
{
    for (const char *code : {"#abc", "#abcd", "#aabbcc", "#ff00ff80"}) {
        const QString text = QStringLiteral("see ") + QString::fromUtf8(code) + QStringLiteral(" here");
        const int length = int(qstrlen(code));
        // "see " is four characters long, so the code starts at 4; the spaces on either side of it
        // must miss.
        for (int index = 4; index < 4 + length; ++index) {
            SCOPED_TRACE(testing::Message() << code << " at " << index);
            const auto hit = codeAt(text, index);
            ASSERT_TRUE(hit.has_value());
            EXPECT_EQ(hit->start, 4);
            EXPECT_EQ(hit->length, length);
        }
        EXPECT_FALSE(codeAt(text, 3).has_value());
        EXPECT_FALSE(codeAt(text, 4 + length).has_value());
    }
    // A longer word is no code, even when the window cuts it.
    EXPECT_FALSE(codeAt(QStringLiteral("#ffffffff1"), 0).has_value());
    // Index 4 is one past the last character of "#abc", so the end of the text counts as outside
    // the code.
    EXPECT_FALSE(codeAt(QStringLiteral("#abc"), 4).has_value());
}

TEST(HexColorSwatchesTest, PickedColourIsWrittenTruncated)
{
    EXPECT_EQ(hexCode(QColor(255, 0, 0)), QStringLiteral("#ff0000"));
    // Channels are cut, not rounded: 0.999 of 255 is 254.7 and gives fe, and 0.5 is 127.5 and
    // gives 7f. Rounding would write #ff8000.
    EXPECT_EQ(hexCode(QColor::fromRgbF(0.999f, 0.5f, 0.0f)), QStringLiteral("#fe7f00"));
    // Alpha is dropped, so the result has six digits even for a translucent colour.
    EXPECT_EQ(hexCode(QColor(18, 52, 86, 10)), QStringLiteral("#123456"));
}
