/*
 * Runs a table of short texts through the statistics object and compares five counts for each,
 * then checks the word counter on its own. The texts sit where the counts disagree: characters are
 * what a reader sees as one, while lines are counted per break character. SCOPED_TRACE names the
 * row in a failure, because the checks share one loop.
 */
#include "export/ContentAnalyzer.h"
#include "preview/DocumentStatistics.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

struct StatisticsCase
{
    const char *name;
    QString text;
    int characters;
    int charactersExcludingSpaces;
    int words;
    int lines;
    int paragraphs;
};

} // namespace

TEST(DocumentStatisticsTest, CountsTheTable)
{
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"); // man ZWJ woman ZWJ girl
    // Two code points that count as one character, so the doubled text in the table has 2
    // characters and not 4.
    const QString accented = QStringLiteral("e\u0301");
    const QString noBreak = QStringLiteral("\u00A0");

    // CR and LF are one character but two line breaks: a, CRLF, b gives 3 characters and 3 lines.
    // Paragraphs part at two line feeds in a row, and a piece holding just blanks adds none, yet
    // the count stays at least 1, even for empty text.
    const StatisticsCase cases[] = {
        {"empty", QString(), 0, 0, 0, 1, 1},
        {"one line feed", QStringLiteral("\n"), 1, 0, 0, 2, 1},
        {"a and line feed", QStringLiteral("a\n"), 2, 1, 1, 2, 1},
        {"three spaces between words", QStringLiteral("one   two"), 9, 6, 2, 1, 1},
        {"CRLF is one character, two line breaks", QStringLiteral("a\r\nb"), 3, 2, 2, 3, 1},
        {"CRLF blank lines do not separate paragraphs", QStringLiteral("a\r\n\r\nb"), 4, 2, 2, 5, 1},
        {"three line feeds", QStringLiteral("a\n\n\nb"), 5, 2, 2, 4, 2},
        {"four line feeds", QStringLiteral("a\n\n\n\nb"), 6, 2, 2, 5, 2},
        {"blank paragraph between blank lines", QStringLiteral("a\n\n \t\n\nb"), 8, 2, 2, 5, 2},
        {"emoji sequence", family + QStringLiteral(" x"), 3, 2, 2, 1, 1},
        {"combining accent", accented + accented, 2, 2, 1, 1, 1},
        {"no-break space separates", QStringLiteral("a") + noBreak + QStringLiteral("b"), 3, 2, 2, 1, 1},
        {"line and paragraph separators split lines, not words", QStringLiteral("a\u2028b\u2029c"), 5, 3, 1, 3, 1},
        {"next line", QStringLiteral("a\u0085b"), 3, 2, 2, 2, 1},
        {"only blanks", QStringLiteral("  \t  "), 5, 0, 0, 1, 1},
    };

    for (const StatisticsCase &c : cases) {
        SCOPED_TRACE(c.name);
        const DocumentStatistics statistics(c.text);
        EXPECT_EQ(statistics.characterCount, c.characters);
        EXPECT_EQ(statistics.characterCountExcludingSpaces, c.charactersExcludingSpaces);
        EXPECT_EQ(statistics.wordCount, c.words);
        EXPECT_EQ(statistics.lineCount, c.lines);
        EXPECT_EQ(statistics.paragraphCount, c.paragraphs);
    }
}

TEST(DocumentStatisticsTest, CountWordsSplitsAtEverySeparator)
{
    EXPECT_EQ(ContentAnalyzer::countWords(QStringLiteral("  one\ttwo\n\nthree  ")), 3);
    EXPECT_EQ(ContentAnalyzer::countWords(QString()), 0);
    EXPECT_EQ(ContentAnalyzer::countWords(QStringLiteral(" \t\n ")), 0);
    // The ideographic space and the em space separate words as an ASCII space does.
    EXPECT_EQ(ContentAnalyzer::countWords(QStringLiteral("a\u3000b\u2003c")), 3);
}
