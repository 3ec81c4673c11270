/*
 * Checks three readers of hexadecimal text against tables. The two colour readers choose a layout
 * by the number of characters left after trimming, and differ in where alpha sits and in what bad
 * input gives: one falls back to a fixed colour, the other returns no value. The scanner reads one
 * number from the start of a text.
 */
#include "platform/HexColor.h"

#include <gtest/gtest.h>

namespace {

struct ARGBCase
{
    const char *text;
    int red, green, blue, alpha;
};

TEST(HexColorARGB, ReadsByLengthOfTrimmedText)
{
    // Eight digits put alpha first: "#80FF0000" is alpha 0x80 = 128, then red 255, green 0, blue
    // 0. A length with no layout, the empty text included, gives the colour (1, 1, 0, 1).
    const ARGBCase cases[] = {
        {"#FFF", 255, 255, 255, 255},
        {"FFF", 255, 255, 255, 255},
        {"fff", 255, 255, 255, 255},
        {"#FFFFFF", 255, 255, 255, 255},
        {"#262839", 0x26, 0x28, 0x39, 255},
        {"  #1E90FF\n", 0x1E, 0x90, 0xFF, 255},
        {"1E90FF", 0x1E, 0x90, 0xFF, 255},
        {"#80FF0000", 255, 0, 0, 128},
        {"0x123456", 0x12, 0x34, 0x56, 0},   // eight characters read through the 0x prefix
        {"#GGG", 0, 0, 0, 255},              // no digits: opaque black
        {"#F0F8", 1, 1, 0, 1},               // four digits are not a layout here
        {"#12345", 1, 1, 0, 1},
        {"", 1, 1, 0, 1},
        {"(#abc);", 0xAA, 0xBB, 0xCC, 255},  // punctuation at the ends is trimmed
    };
    for (const auto &c : cases) {
        const QColor color = colorFromHexARGB(QString::fromLatin1(c.text));
        EXPECT_EQ(color, QColor(c.red, c.green, c.blue, c.alpha)) << c.text;
    }
}

struct RGBACase
{
    const char *text;
    std::optional<QColor> expected;
};

TEST(HexColorRGBA, ReadsByLengthOfTrimmedTextOrGivesNothing)
{
    // Eight digits put alpha last, so "#80FF0000" is red 128, green 255, blue 0, alpha 0 here.
    // Four digits are a layout too: "#F0F8" gives 15/15, 0/15, 15/15 and alpha 8/15.
    const RGBACase cases[] = {
        {"#FFF", QColor(255, 255, 255)},
        {"FFF", QColor(255, 255, 255)},
        {"fff", QColor(255, 255, 255)},
        {"#FFFFFF", QColor(255, 255, 255)},
        {"1E90FF", QColor(0x1E, 0x90, 0xFF)},
        {"  #1E90FF\n", std::nullopt},   // the leading spaces keep "#" from being trimmed
        {"#80FF0000", QColor(128, 255, 0, 0)},
        {"#0000FF80", QColor(0, 0, 255, 128)},
        {"#F0F8", QColor::fromRgbF(1, 0, 1, 8 / 15.0f)}, // digits in R, G, B, A order
        {"0x123456", QColor(0, 0x12, 0x34, 0x56)},
        {"##abc#", QColor(0xAA, 0xBB, 0xCC)},
        {"#12345", std::nullopt},
        {"#GGG", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
    };
    for (const auto &c : cases) {
        const auto color = colorFromHexRGBA(QString::fromLatin1(c.text));
        EXPECT_EQ(color.has_value(), c.expected.has_value()) << c.text;
        // A mismatch in presence is already reported above; this guard keeps an empty optional
        // from being dereferenced.
        if (color && c.expected)
            EXPECT_EQ(color->rgba64(), c.expected->rgba64()) << c.text;
    }
}

} // namespace

namespace {

TEST(HexColorScanner, ReadsLikeATextScanner)
{
    // Leading white space and a 0x prefix in either case are skipped, and reading stops at the
    // first character that is no digit, so "ff-ff" gives 0xff. A sign or "#" in front gives no
    // value. A number too large for 64 bits is held at the maximum instead of wrapping round.
    const std::pair<const char *, std::optional<quint64>> cases[] = {
        {"1f", 0x1f},
        {"  \n0X1F zz", 0x1f},
        {"0x", 0},   // the 0 is itself a digit
        {"0xZ", 0},
        {"ff-ff", 0xff},
        {"-1", std::nullopt},
        {"#1", std::nullopt},
        {"", std::nullopt},
        {"fffffffffffffffff", std::numeric_limits<quint64>::max()},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(scanHexNumber(QString::fromLatin1(text)), expected) << text;
}

} // namespace
