/*
 * Checks the two text functions behind the status bar's figures, without a widget: reading time
 * from a word count, and counts grouped by a locale.
 */
#include "chrome/StatusBarText.h"

#include <gtest/gtest.h>

TEST(StatusBarTextTest, ReadingTimeAroundItsThresholds)
{
    // Whole minutes at 200 words each, rounded down, but at least 1 for any text: 399 gives 1, 400
    // gives 2, and 599 is still 2.
    const struct
    {
        int words;
        const char *expected;
    } cases[] = {
        {0, "0 min"},     {1, "1 min"},       {399, "1 min"},       {400, "2 min"},
        {599, "2 min"},   {600, "3 min"},     {12345, "61 min"},    {100000, "500 min"},
        {200000, "1000 min"}, // plain digits, no grouping
    };
    for (const auto &c : cases)
        EXPECT_EQ(StatusBarText::readingTime(c.words), QString::fromLatin1(c.expected)) << c.words;
}

TEST(StatusBarTextTest, CountsAreGroupedByTheLocale)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    // A copy of the English locale told to leave separators out, which the count must override.
    QLocale withoutGrouping = english;
    withoutGrouping.setNumberOptions(QLocale::OmitGroupSeparator);
    const struct
    {
        int value;
        QLocale locale;
        const char *expected;
    } cases[] = {
        {0, english, "0"},
        {999, english, "999"},
        {12345, english, "12,345"},
        {1234567, english, "1,234,567"},
        {12345, german, "12.345"},
        {12345, withoutGrouping, "12,345"}, // the figure is always grouped
    };
    for (const auto &c : cases)
        EXPECT_EQ(StatusBarText::count(c.value, c.locale), QString::fromLatin1(c.expected)) << c.value;
    // The default follows the application's locale (en_US in tests).
    EXPECT_EQ(StatusBarText::count(12345), QStringLiteral("12,345"));
}
