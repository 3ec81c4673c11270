/*
 * Runs a case-insensitive text search over fixed strings and compares the results with positions,
 * line numbers and shown lines worked out by hand. performSearch yields the results, and
 * highlightInLine then takes one of them and finds the part of its shown line to colour, so two
 * tests feed the first into the second. A result's range counts UTF-16 code units of the whole
 * text, while a highlight counts from the start of the trimmed or shortened line.
 */
#include "window/FindSearch.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

struct Match
{
    int location;
    int lineNumber;
    QString lineContent;
    QString matchText;
};

struct SearchCase
{
    const char *name;
    QString query;
    QString text;
    QList<Match> expected;
};

} // namespace

TEST(FindSearchTest, ResultsFollowTheTable)
{
    const QList<SearchCase> cases = {
        {"capitals find every letter case, matchText keeps the text's case",
         "WORD",
         "word Word\nwOrD",
         {{0, 1, "word Word", "word"}, {5, 1, "word Word", "Word"}, {10, 2, "wOrD", "wOrD"}}},
        {"matches never overlap", "aa", "aaaa", {{0, 1, "aaaa", "aa"}, {2, 1, "aaaa", "aa"}}},
        {"line numbers count line feeds; a trailing break adds an empty line",
         "x",
         "x\n\n\nx\n",
         {{0, 1, "x", "x"}, {4, 4, "x", "x"}}},
        {"spaces and tabs are trimmed from both ends of the line",
         "item",
         "    item one \t\n\t- item two  ",
         {{4, 1, "item one", "item"}, {18, 2, "- item two", "item"}}},
        {"CRLF ends a line like LF, and the line never holds the carriage return",
         "b",
         "a\r\nb\r\nc b\r\n",
         {{3, 2, "b", "b"}, {8, 3, "c b", "b"}}},
        {"accents count", "é", "e é É", {{2, 1, "e é É", "é"}, {4, 1, "e é É", "É"}}},
        {"several matches on one line share it", "ab", "ab-ab", {{0, 1, "ab-ab", "ab"}, {3, 1, "ab-ab", "ab"}}},
        {"an empty query finds nothing", "", "anything", {}},
        {"no match", "zebra", "horse\ncow", {}},
        {"a match at the very end", "end", "the end", {{4, 1, "the end", "end"}}},
    };
    for (const SearchCase &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QList<SearchResult> results = FindSearch::performSearch(testCase.query, testCase.text);
        // The loop below reads the expected list by the result's index, so a differing count has
        // to end the test here; an EXPECT would go on and could read past the shorter list.
        ASSERT_EQ(results.size(), testCase.expected.size());
        for (qsizetype i = 0; i < results.size(); ++i) {
            const SearchResult &result = results.at(i);
            const Match &expected = testCase.expected.at(i);
            EXPECT_EQ(result.range.location, expected.location) << i;
            // Each match in the table differs from its query in letter case at most, so the two
            // lengths are equal.
            EXPECT_EQ(result.range.length, testCase.query.size()) << i;
            EXPECT_EQ(result.lineNumber, expected.lineNumber) << i;
            EXPECT_EQ(result.lineContent, expected.lineContent) << i;
            EXPECT_EQ(result.matchText, expected.matchText) << i;
            EXPECT_FALSE(result.lineContent.contains(QLatin1Char('\r')));
        }
    }
}

TEST(FindSearchTest, TheCapKeepsTheFirstResultsInTextOrderAndTheCounterShowsIt)
{
    // Each copy is three characters, so match i, counted from 0, starts at 3 * i. The 800 matches
    // exceed the cap, and a last result at 3 * (maxSearchResults - 1) shows that the first matches
    // are the ones kept.
    const QString text = QStringLiteral("ab ").repeated(800);
    const QList<SearchResult> results = FindSearch::performSearch(u"AB", text);
    ASSERT_EQ(results.size(), FindSearch::maxSearchResults);
    EXPECT_EQ(results.constLast().range.location, 3 * (FindSearch::maxSearchResults - 1));

    // A set drops duplicates, so its size equals the result count only when no two ids are the
    // same.
    QSet<QUuid> ids;
    for (const SearchResult &result : results)
        ids.insert(result.id);
    EXPECT_EQ(ids.size(), results.size()) << "every result has an identity of its own";

    // The index is counted from 0 and shown from 1. From 500 on the total reads 500+, because a
    // capped search can't tell 500 matches from more; 499 is still shown as it is.
    const QList<std::tuple<int, int, QString>> counters = {
        {0, 500, "1/500+"}, {0, 501, "1/500+"}, {2, 17, "3/17"}, {0, 1, "1/1"}, {498, 499, "499/499"}};
    for (const auto &[index, count, text] : counters)
        EXPECT_EQ(FindSearch::counterText(index, count), text);
    // Exactly 500 matches read as capped too.
    EXPECT_EQ(FindSearch::performSearch(u"ab", QStringLiteral("ab ").repeated(500)).size(), 500);
}

TEST(FindSearchTest, ConfirmationAndRowHighlight)
{
    EXPECT_EQ(FindSearch::replaceConfirmation(1, QStringLiteral("cat")), QStringLiteral("Replaced 1 instance of \"cat\""));
    // This replacement looks like a place marker of QString::arg; it has to come out as typed and
    // not be filled in.
    EXPECT_EQ(FindSearch::replaceConfirmation(3, QStringLiteral("%1")), QStringLiteral("Replaced 3 instances of \"%1\""));
    EXPECT_EQ(FindSearch::replaceConfirmation(0, QStringLiteral("x")), QStringLiteral("Replaced 0 instances of \"x\""));

    // Each row colours its own match, also among several on one line; a match
    // reaching into the trimmed indentation colours what shows of it.
    const struct
    {
        const char16_t *query;
        const char16_t *text;
        QList<TextRange> spans; // one per result, in text order
    } cases[] = {
        {u"sync", u"one\ntwo\nsync a, sync b, SYNC c", {{0, 4}, {8, 4}, {16, 4}}},
        {u"ab", u"  xAB ab", {{1, 2}, {4, 2}}},
        {u"\tx", u"\tx \tx", {{0, 1}, {2, 2}}},
        {u"a b", u"a b\na b a b", {{0, 3}, {0, 3}, {4, 3}}},
    };
    for (const auto &c : cases) {
        const QList<SearchResult> found = FindSearch::performSearch(c.query, c.text);
        ASSERT_EQ(found.size(), c.spans.size()) << QString::fromUtf16(c.text).toStdString();
        for (qsizetype i = 0; i < found.size(); ++i)
            EXPECT_EQ(FindSearch::highlightInLine(found.at(i)), c.spans.at(i))
                << QString::fromUtf16(c.text).toStdString() << " row " << i;
    }
    // The shown line is swapped for one without the match. Nothing is left to colour then, so the
    // span must be empty and not cover unrelated letters.
    const QList<SearchResult> results = FindSearch::performSearch(u"ab", u"  xAB ab");
    SearchResult gone = results.at(0);
    gone.lineContent = QStringLiteral("nothing here");
    EXPECT_EQ(FindSearch::highlightInLine(gone).length, 0);
}

// A result on a line of more than longestLineContent characters carries an
// excerpt around its match, an ellipsis standing for each part left out; its
// range, line number and matched text are those of the whole text.
TEST(FindSearchTest, ALongLineGivesEachResultAnExcerptAroundItsMatch)
{
    const int before = FindSearch::excerptContextBefore;
    const int after = FindSearch::excerptContextAfter;
    const QString ellipsis(QChar(0x2026));
    const QString a = QStringLiteral("a").repeated(5000);
    const QString b = QStringLiteral("b").repeated(5000);
    // In the last case this pair sits before - 1 letters ahead of the match, so a cut at exactly
    // before units would fall between its halves. The excerpt takes one unit more, and with the
    // ellipsis the match starts at before + 2.
    const QString pair = QString::fromUtf16(u"\U0001F600"); // two code units
    struct Case
    {
        const char *what;
        QString text;
        QString query;
        int line;
        QString lineContent; // of the first result
        int column;          // lineColumn of the first result
    };
    const Case cases[] = {
        {"a match inside the line", "x\n" + a + "Key" + b + "\ny", "key", 2,
         ellipsis + a.left(before) + "Key" + b.left(after) + ellipsis, before + 1},
        {"a match near the line's start keeps it, without an ellipsis", "  \tKey" + b, "key", 1,
         "Key" + b.left(after) + ellipsis, 0},
        {"a match near the line's end keeps it", a + "Key  \r\n", "key", 1, ellipsis + a.left(before) + "Key",
         before + 1},
        {"a line of exactly the longest length is whole", QStringLiteral("k").repeated(FindSearch::longestLineContent),
         "k", 1, QStringLiteral("k").repeated(FindSearch::longestLineContent), 0},
        {"a cut never splits a surrogate pair", a + pair + QStringLiteral("x").repeated(before - 1) + "Key" + b, "key",
         1, ellipsis + pair + QStringLiteral("x").repeated(before - 1) + "Key" + b.left(after) + ellipsis, before + 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QList<SearchResult> results = FindSearch::performSearch(c.query, c.text);
        ASSERT_FALSE(results.isEmpty());
        const SearchResult &result = results.constFirst();
        EXPECT_EQ(result.lineNumber, c.line);
        EXPECT_EQ(result.lineContent, c.lineContent);
        EXPECT_EQ(result.lineColumn, c.column);
        // The range points into the whole text and not into the excerpt, so cutting it out of
        // c.text must give the query again, apart from letter case.
        EXPECT_EQ(c.text.mid(result.range.location, result.range.length).compare(c.query, Qt::CaseInsensitive), 0);
        const TextRange span = FindSearch::highlightInLine(result);
        EXPECT_EQ(result.lineContent.mid(span.location, span.length), result.matchText);
    }

    // 500 matches on one line of megabytes hold their excerpts only.
    const QString huge = QStringLiteral("word ").repeated(600000);
    const QList<SearchResult> results = FindSearch::performSearch(u"word", huge);
    ASSERT_EQ(results.size(), FindSearch::maxSearchResults);
    for (const SearchResult &result : results) {
        // Room for the context on both sides, the four letters of the match and one ellipsis at
        // each end.
        EXPECT_LE(result.lineContent.size(), before + after + 4 + 2);
        EXPECT_EQ(FindSearch::highlightInLine(result).length, 4);
    }
}
