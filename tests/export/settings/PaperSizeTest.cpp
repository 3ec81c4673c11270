/*
 * Checks the names and the point sizes of the paper kinds, and how orientation and the custom
 * fields change the page size. The table holds portrait sizes, and one loop runs each row through
 * both orientations. The second test changes a single settings object step by step, so each
 * expectation there depends on the lines before it.
 */
#include "export/settings/ExportSettings.h"

#include <gtest/gtest.h>

namespace {

struct PaperCase
{
    PaperSize paper;
    const char16_t *displayName;
    const char16_t *fullDisplayName;
    double width;
    double height;
};

// The custom row holds 612 by 792 because the loop leaves the custom fields at their defaults.
const PaperCase paperCases[] = {
    {PaperSize::letter, u"Letter", u"US Letter (8.5 × 11 in)", 612, 792},
    {PaperSize::legal, u"Legal", u"US Legal (8.5 × 14 in)", 612, 1008},
    {PaperSize::tabloid, u"Tabloid", u"Tabloid (11 × 17 in)", 792, 1224},
    {PaperSize::executive, u"Executive", u"Executive (7.25 × 10.5 in)", 522, 756},
    {PaperSize::statement, u"Statement", u"Statement (5.5 × 8.5 in)", 396, 612},
    {PaperSize::folio, u"Folio", u"Folio (8.5 × 13 in)", 612, 936},
    {PaperSize::a3, u"A3", u"A3 (297 × 420 mm)", 842, 1191},
    {PaperSize::a4, u"A4", u"A4 (210 × 297 mm)", 595, 842},
    {PaperSize::a5, u"A5", u"A5 (148 × 210 mm)", 420, 595},
    {PaperSize::a6, u"A6", u"A6 (105 × 148 mm)", 298, 420},
    {PaperSize::b4, u"B4", u"B4 (250 × 353 mm)", 709, 1001},
    {PaperSize::b5, u"B5", u"B5 (176 × 250 mm)", 499, 709},
    {PaperSize::b6, u"B6", u"B6 (125 × 176 mm)", 354, 499},
    {PaperSize::custom, u"Custom", u"Custom", 612, 792},
};

TEST(PaperSizeTest, tableGivesNamesAndPortraitAndLandscapeSizes)
{
    // A paper size added to the enum stops the test here until the table has a row for it.
    ASSERT_EQ(std::size(paperCases), allCases<PaperSize>().size());
    for (const PaperCase &c : paperCases) {
        SCOPED_TRACE(toRaw(c.paper).toStdString());
        EXPECT_EQ(displayName(c.paper), QString::fromUtf16(c.displayName));
        EXPECT_EQ(fullDisplayName(c.paper), QString::fromUtf16(c.fullDisplayName));
        ExportSettings settings;
        settings.paperSize = c.paper;
        EXPECT_EQ(settings.pageSize(), QSizeF(c.width, c.height));
        settings.orientation = PageOrientation::landscape;
        // Orientation leaves the paper's own width and height alone; only the page size swaps
        // them, so Letter gives 792 by 612.
        EXPECT_EQ(settings.paperWidth(), c.width);
        EXPECT_EQ(settings.paperHeight(), c.height);
        EXPECT_EQ(settings.pageSize(), QSizeF(c.height, c.width));
    }
    // The dimension sign is the multiplication sign, not the letter x.
    EXPECT_TRUE(fullDisplayName(PaperSize::a4).contains(QChar(0x00D7)));
}

TEST(PaperSizeTest, customPaperReadsEachCustomFieldOnItsOwn)
{
    ExportSettings settings;
    settings.paperSize = PaperSize::custom;
    settings.customPaperHeight = 500;
    // Only the height was set, so the width is still the default 612.
    EXPECT_EQ(settings.pageSize(), QSizeF(612, 500));
    settings.orientation = PageOrientation::landscape;
    EXPECT_EQ(settings.pageSize(), QSizeF(500, 612));

    settings.customPaperWidth = -20; // stored values are returned unchanged
    // Still landscape, so the width of -20 comes out second.
    EXPECT_EQ(settings.pageSize(), QSizeF(500, -20));

    // Other papers ignore the custom fields.
    settings.paperSize = PaperSize::a4;
    // Landscape is still set, which turns A4's 595 by 842 around.
    EXPECT_EQ(settings.pageSize(), QSizeF(842, 595));
}

} // namespace
