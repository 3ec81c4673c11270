/*
 * Checks how a typed page range becomes zero-based page indices for a document of a given length.
 * A table pairs each text and page count with its expected set, and a second test takes bounds to
 * the limits of 64-bit integers. Both go through a helper that builds fresh settings per call, so
 * no case affects the next. An empty optional is the expected answer wherever a text picks no
 * page.
 */
#include "export/settings/ExportSettings.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using Pages = std::optional<std::set<int64_t>>;

Pages select(const std::optional<QString> &range, int64_t pageCount)
{
    ExportSettings settings;
    settings.pageRange = range;
    return settings.selectedPageIndices(pageCount);
}

struct RangeCase
{
    const char16_t *range;
    int64_t pageCount;
    Pages expected;
};

TEST(PageRangeTest, textsSelectPages)
{
    const std::nullopt_t all = std::nullopt;
    // Indices are one below the typed numbers: "8-20" on ten pages is cut to pages 8 to 10, hence
    // 7, 8 and 9.
    const RangeCase cases[] = {
        {u"1-3, 5, 7-9", 10, std::set<int64_t>{0, 1, 2, 4, 6, 7, 8}},
        {u"3,3,1-3", 10, std::set<int64_t>{0, 1, 2}},
        {u"0", 10, all},
        {u"11", 10, all},
        {u"0,4", 10, std::set<int64_t>{3}},
        {u"+2", 10, std::set<int64_t>{1}},
        {u"007", 10, std::set<int64_t>{6}},
        {u"007", 6, all},
        {u"1 - 3", 10, all},
        {u"1--3", 10, std::set<int64_t>{0, 1, 2}},
        {u"1-x-3", 10, std::set<int64_t>{0, 1, 2}},
        {u"1-2-3", 10, all},
        {u"-3", 10, all},
        {u"3-", 10, all},
        {u"0-3", 10, std::set<int64_t>{0, 1, 2}},
        {u"8-20", 10, std::set<int64_t>{7, 8, 9}},
        {u"", 10, all},
        {u"   ", 10, all},
        {u"abc", 10, all},
        {u",,,", 10, all},
        {u"\t2\u00A0,\u30003 ", 10, std::set<int64_t>{1, 2}},     // tab and Unicode spaces trim
        {u"++2", 10, all},
        {u"2+", 10, all},
        {u"\u0663", 10, all},                                      // another digit script
        {u"1,\n2", 10, std::set<int64_t>{0}},                       // a line break stays in its item
        {u"12345678901234567890", 10, all},                       // over 64 bits
        {u"9223372036854775807", 10, all},                        // the largest number, past the end
        {u"00000000000000000000001", 10, std::set<int64_t>{0}},   // long, but small
        // Ranges that hold nothing add nothing.
        {u"5-3", 10, all},
        {u"12-15", 10, all},
        {u"1-3", 0, all},
        {u"5-3,2", 10, std::set<int64_t>{1}},
    };
    for (const RangeCase &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.range).toStdString());
        EXPECT_EQ(select(QString::fromUtf16(c.range), c.pageCount), c.expected);
    }
    // An unset range has no literal to put in the table, and it answers like an empty text.
    EXPECT_EQ(select(std::nullopt, 10), all);
}

TEST(PageRangeTest, hugeRangeCostsOnlyTheDocumentsPages)
{
    // Walking the typed bounds instead of the pages would practically never finish here.
    const Pages pages = select(QStringLiteral("1-9223372036854775807"), 3);
    EXPECT_EQ(pages, (std::set<int64_t>{0, 1, 2}));
    // Subtracting one from this page count would overflow.
    EXPECT_EQ(select(QStringLiteral("2-9223372036854775807"), std::numeric_limits<int64_t>::min()), std::nullopt);
}

} // namespace
