// Page-number texts, their clamped numbering and the page colour reader.
#include "export/PDFPageBackground.h"
#include "export/PDFPageNumbers.h"

#include <QMarginsF>
#include <QSizeF>

#include <gtest/gtest.h>

#include <limits>

// Letters count without a zero digit, so Z (26) is followed by AA (27) and ZZ (702) by AAA (703).
// 1990 reads BXN because 2·676 + 24·26 + 14 = 1990. Roman numerals have no sign above M here, so
// 4000 repeats it four times. Zero and negative values give an empty text in both systems.
TEST(PDFPageNumbersTest, RomanNumeralsAndLetters)
{
    const struct {
        int64_t value;
        const char *roman;
        const char *letters;
    } cases[] = {
        {-5, "", ""},
        {0, "", ""},
        {1, "I", "A"},
        {4, "IV", "D"},
        {9, "IX", "I"},
        {14, "XIV", "N"},
        {26, "XXVI", "Z"},
        {27, "XXVII", "AA"},
        {40, "XL", "AN"},
        {52, "LII", "AZ"},
        {53, "LIII", "BA"},
        {90, "XC", "CL"},
        {400, "CD", "OJ"},
        {703, "DCCIII", "AAA"},
        {1990, "MCMXC", "BXN"},
        {4000, "MMMM", "EWV"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(romanNumeral(c.value), QLatin1String(c.roman)) << c.value;
        EXPECT_EQ(letterNumber(c.value), QLatin1String(c.letters)) << c.value;
    }
}

TEST(PDFPageNumbersTest, NumberTextPerFormat)
{
    EXPECT_EQ(pageNumberText(14, PageNumberFormat::arabic), QStringLiteral("14"));
    EXPECT_EQ(pageNumberText(14, PageNumberFormat::romanUpper), QStringLiteral("XIV"));
    EXPECT_EQ(pageNumberText(14, PageNumberFormat::romanLower), QStringLiteral("xiv"));
    // 28 is one full round of 26 plus 2, hence A followed by B.
    EXPECT_EQ(pageNumberText(28, PageNumberFormat::letterUpper), QStringLiteral("AB"));
    EXPECT_EQ(pageNumberText(28, PageNumberFormat::letterLower), QStringLiteral("ab"));
    // Zero can't be written in Roman numerals and comes out empty, while the Arabic format still
    // prints it. QString equality treats null and empty alike, so this doesn't tell the two apart.
    EXPECT_EQ(pageNumberText(0, PageNumberFormat::romanUpper), QString());
    EXPECT_EQ(pageNumberText(0, PageNumberFormat::arabic), QStringLiteral("0"));
}

// The number is the start plus the second argument, which counts from 0: passing 0 returns the
// start itself. The start is first limited to ±9999, so a stored extreme can't overflow the
// addition.
TEST(PDFPageNumbersTest, StoredStartFarOutsideTheDialogIsClamped)
{
    PageNumberConfig config;
    config.startNumber = 0;
    EXPECT_EQ(pageNumberFor(config, 1), 1);
    config.startNumber = std::numeric_limits<int64_t>::max();
    EXPECT_EQ(pageNumberFor(config, 3), 9999 + 3);
    // 10002 becomes ten M and II, 12 characters. With an unclamped start the repeated M would grow
    // with the value.
    EXPECT_LT(romanNumeral(pageNumberFor(config, 3)).size(), 30);
    config.startNumber = std::numeric_limits<int64_t>::min();
    EXPECT_EQ(pageNumberFor(config, 0), -9999);
}

// The four margins all differ, so taking the wrong one shifts a result. Right-to-left text swaps
// the left and right positions and leaves the centre alone; y depends only on top or bottom.
TEST(PDFPageNumbersTest, OriginFollowsPositionAndMirrorsUnderRightToLeft)
{
    const QSizeF page(612, 792);
    const QMarginsF margins(50, 40, 70, 60); // left, top, right, bottom
    const double size = 10;
    const QString text = QStringLiteral("12");
    const double width = helveticaTextWidth(text, size);
    // Each Helvetica digit is 556/1000 of the font size wide: 2 · 0.556 · 10 = 11.12.
    EXPECT_DOUBLE_EQ(width, 11.12);
    const double left = 50;
    // Centred between the side margins, not on the paper: 50 + (492 - 11.12) / 2 = 290.44, where
    // the middle of the paper would give 300.44.
    const double centre = 50 + (612 - 50 - 70 - width) / 2;
    const double right = 612 - 70 - width;
    // y grows upwards from the bottom edge of the page. Half the margin, less half the ink height,
    // puts the digits in the middle of the margin strip.
    const double top = 792 - 40 / 2.0 - helveticaInkHeight(text, size) / 2;
    const double bottom = 60 / 2.0 - helveticaInkHeight(text, size) / 2;
    const struct {
        PageNumberPosition position;
        TextDirection direction;
        double x;
        double y;
    } cases[] = {
        {PageNumberPosition::topLeft, TextDirection::ltr, left, top},
        {PageNumberPosition::topCenter, TextDirection::ltr, centre, top},
        {PageNumberPosition::topRight, TextDirection::ltr, right, top},
        {PageNumberPosition::bottomLeft, TextDirection::ltr, left, bottom},
        {PageNumberPosition::bottomCenter, TextDirection::ltr, centre, bottom},
        {PageNumberPosition::bottomRight, TextDirection::ltr, right, bottom},
        {PageNumberPosition::topLeft, TextDirection::rtl, right, top},
        {PageNumberPosition::topCenter, TextDirection::rtl, centre, top},
        {PageNumberPosition::bottomLeft, TextDirection::rtl, right, bottom},
        {PageNumberPosition::bottomRight, TextDirection::rtl, left, bottom},
    };
    for (const auto &c : cases) {
        const QPointF origin = pageNumberOrigin(text, size, c.position, c.direction, page, margins);
        EXPECT_DOUBLE_EQ(origin.x(), c.x) << int(c.position) << int(c.direction);
        EXPECT_DOUBLE_EQ(origin.y(), c.y) << int(c.position) << int(c.direction);
    }
}

// Surrounding white space and every # are dropped before the digits are counted, so "##12#34#56"
// reads as 123456. Three digits are doubled one by one (abc gives aabbcc), six are read as they
// stand, and the other lengths listed give no colour.
TEST(PDFPageNumbersTest, PageColourFromHexText)
{
    const struct {
        const char *text;
        std::optional<QRgb> colour;
    } cases[] = {
        {"#FFF", qRgb(255, 255, 255)},
        {"  ffffff \n", qRgb(255, 255, 255)},
        {"\t#10141a\n", qRgb(0x10, 0x14, 0x1a)},
        {"#abc", qRgb(0xaa, 0xbb, 0xcc)},
        {"##12#34#56", qRgb(0x12, 0x34, 0x56)},
        {"#12345", std::nullopt},
        {"#1234567", std::nullopt},
        {"", std::nullopt},
        {"zzzzzz", qRgb(0, 0, 0)},       // no digit at the start reads as 0
        {"12zz56", qRgb(0, 0, 0x12)},    // digits up to the first other character
    };
    for (const auto &c : cases) {
        const std::optional<QColor> colour = cgColorFromHex(QString::fromLatin1(c.text));
        // Stops the test on a mismatch, since the comparison below dereferences the expected
        // colour once the actual one is present.
        ASSERT_EQ(colour.has_value(), c.colour.has_value()) << c.text;
        if (colour) {
            EXPECT_EQ(colour->rgb(), *c.colour) << c.text;
            // QColor::rgb() reports full opacity whatever the colour holds, so alpha needs its own
            // check.
            EXPECT_EQ(colour->alpha(), 255);
        }
    }
}

// The colour comes from the override if one is set, otherwise from the theme, and an unknown theme
// id falls back to the default theme's colour.
TEST(PDFPageNumbersTest, BackgroundOverrideWinsEvenWhenEmpty)
{
    ExportSettings settings;
    EXPECT_EQ(pageBackgroundColor(settings)->rgb(), qRgb(0x10, 0x14, 0x1a)); // the default theme's
    settings.themeId = QStringLiteral("no-such-theme");
    EXPECT_EQ(pageBackgroundColor(settings)->rgb(), qRgb(0x10, 0x14, 0x1a));
    settings.pdfOptions.backgroundColorOverride = QStringLiteral("#ff0000");
    EXPECT_EQ(pageBackgroundColor(settings)->rgb(), qRgb(255, 0, 0));
    // Assigning an empty string leaves the override set, so the theme isn't asked again and the
    // result is no colour at all.
    settings.pdfOptions.backgroundColorOverride = QString();
    EXPECT_FALSE(pageBackgroundColor(settings));
}
