/*
 * Checks the analysis of a Markdown tree before it is exported: the issues found, the counts of
 * its content and the estimated number of pages. Some tests build the nodes by hand to hit exact
 * limits, others send text through the parser to see where it puts things. One walk over the tree
 * fills the counts and the issue list, and the page estimate is then worked out from those counts
 * and the export settings. Limits are tested on both sides, so moving one by a single unit makes a
 * test fail.
 */
#include "document/MarkdownAST.h"
#include "document/MarkdownParser.h"
#include "export/ContentAnalyzer.h"
#include "export/settings/ExportSettings.h"

#include <gtest/gtest.h>

namespace {

using Node = MarkdownNode;

// Takes the nodes by value and moves them into the tree, so a test can write its nodes in place
// and use shapes that a parser might not produce.
ContentAnalysis analyze(MarkdownNodes nodes, const ExportSettings &settings = ExportSettings::defaults())
{
    return ContentAnalyzer().analyze(MarkdownAST{std::move(nodes)}, settings);
}

ContentAnalysis analyzeText(const QString &markdown)
{
    return ContentAnalyzer().analyze(MarkdownParser().parse(markdown), ExportSettings::defaults());
}

// With the default text a cell adds two characters, so a row of n cells adds 2 * n to the
// character count.
TableRow row(int cells, const QString &text = QStringLiteral("ab"))
{
    TableRow r;
    for (int i = 0; i < cells; ++i)
        r.push_back(TableCell{{Node::makeText(text)}, TableAlignment::none});
    return r;
}

// (type, severity, description, suggestion) of the only issue, or nothing.
struct Expected
{
    // The size under test, such as columns or characters. The test builds its input from it, and
    // expectOnly() does not read it.
    int value;
    // No severity means that no issue at all may be reported, and the two texts are then ignored.
    std::optional<ContentIssueSeverity> severity;
    const char *description;
    const char *suggestion;
};

void expectOnly(const ContentAnalysis &analysis, ContentIssueType type, const Expected &expected)
{
    if (!expected.severity) {
        EXPECT_TRUE(analysis.issues.isEmpty());
        return;
    }
    // A failed assertion leaves this helper but not the test that called it. It is needed before
    // first(), which requires a list that is not empty.
    ASSERT_EQ(analysis.issues.size(), 1);
    const ContentIssue &issue = analysis.issues.first();
    EXPECT_EQ(issue.type, type);
    EXPECT_EQ(issue.severity, *expected.severity);
    EXPECT_EQ(issue.description, QString::fromUtf8(expected.description));
    EXPECT_EQ(issue.suggestion, QString::fromUtf8(expected.suggestion));
    EXPECT_FALSE(issue.id.isNull());
}

constexpr auto info = ContentIssueSeverity::info;
constexpr auto warning = ContentIssueSeverity::warning;
constexpr auto error = ContentIssueSeverity::error;

TEST(ContentAnalyzerTest, emptyTreeHasNothingAndOnePage)
{
    const ContentAnalysis analysis = analyze({});
    EXPECT_TRUE(analysis.issues.isEmpty());
    EXPECT_EQ(analysis.contentStats, ContentStats{});
    // An empty document still takes up one page.
    EXPECT_EQ(analysis.estimatedPageCount, 1);
}

TEST(ContentAnalyzerTest, wideTablesByHeaderCells)
{
    const char *split = "Consider using landscape orientation or splitting the table";
    const Expected cases[] = {
        {5, std::nullopt, "", ""},
        {6, warning, "Table has 6 columns", split},
        {7, warning, "Table has 7 columns", split},
        {8, error, "Table has 8 columns", split},
    };
    for (const Expected &c : cases) {
        SCOPED_TRACE(c.value);
        // The body rows have 12 cells and 1 cell. Twelve would be an error if body rows counted,
        // so the result shows that the header alone decides.
        const ContentAnalysis analysis = analyze({Node::makeTable(row(c.value), {row(12), row(1)})});
        expectOnly(analysis, ContentIssueType::wideTable, c);
        EXPECT_EQ(analysis.contentStats.maxTableColumns, c.value);   // rows never widen it
        EXPECT_EQ(analysis.contentStats.tableCount, 1);
        // For a header of 6 cells this is 2 * (6 + 12 + 1) = 38. Cell text adds to the characters
        // but not to the words.
        EXPECT_EQ(analysis.contentStats.characterCount, 2 * (c.value + 13));
        EXPECT_EQ(analysis.contentStats.wordCount, 0);
    }
}

TEST(ContentAnalyzerTest, longCodeLinesByTheLongestLine)
{
    const char *wrap = "Long lines may wrap in the PDF";
    const char *landscape = "Consider landscape orientation or smaller font size";
    // Suggestion and severity change at different lengths: above 80 there is a notice, above 100
    // it suggests landscape, and above 120 it becomes a warning.
    const Expected cases[] = {
        {80, std::nullopt, "", ""},
        {81, info, "Code line with 81 characters", wrap},
        {100, info, "Code line with 100 characters", wrap},
        {101, info, "Code line with 101 characters", landscape},
        {120, info, "Code line with 120 characters", landscape},
        {121, warning, "Code line with 121 characters", landscape},
    };
    for (const Expected &c : cases) {
        SCOPED_TRACE(c.value);
        // The extra 7 characters are the five of "short" and two line breaks. The short line comes
        // first, so a check of the first line alone would find nothing.
        const QString code = QStringLiteral("short\n") + QString(c.value, QLatin1Char('x')) + QStringLiteral("\n");
        const ContentAnalysis analysis = analyze({Node::makeCodeBlock(QStringLiteral("c"), code)});
        expectOnly(analysis, ContentIssueType::longCodeLine, c);
        EXPECT_EQ(analysis.contentStats.maxCodeLineLength, c.value);
        EXPECT_EQ(analysis.contentStats.characterCount, c.value + 7);   // line breaks included
        EXPECT_EQ(analysis.contentStats.wordCount, 0);
    }
    const QString long81 = QString(81, QLatin1Char('y'));
    // Two long blocks give two issues, one for each block, unlike images, which share a single
    // notice.
    EXPECT_EQ(analyze({Node::makeCodeBlock({}, long81), Node::makeCodeBlock({}, long81)}).issues.size(), 2);
}

TEST(ContentAnalyzerTest, codeLinesEndAtEveryLineBreakCharacterAndCountCharacters)
{
    const QString sixty = QString(60, QLatin1Char('a'));
    // Lines of 60 each side of CR LF, U+2028, U+0085 and a form feed: none of
    // them joins two lines into one of 120.
    for (const char16_t *separator : {u"\r\n", u"\u2028", u"\u0085", u"\u000C", u"\r"}) {
        // If a separator were missed, the two halves would make one line of at least 120
        // characters instead of 60.
        const QString code = sixty + QString::fromUtf16(separator) + sixty;
        EXPECT_EQ(analyze({Node::makeCodeBlock({}, code)}).contentStats.maxCodeLineLength, 60);
    }
    // A line of 81 user-perceived characters in many more code units.
    QString accented;
    // Each round adds a letter and a combining accent: 162 code units, but 81 characters for a
    // reader. The count is taken in the latter.
    for (int i = 0; i < 81; ++i)
        accented += QStringLiteral("e\u0301");
    const ContentAnalysis analysis = analyze({Node::makeCodeBlock({}, accented)});
    EXPECT_EQ(analysis.contentStats.maxCodeLineLength, 81);
    EXPECT_EQ(analysis.contentStats.characterCount, 81);
}

TEST(ContentAnalyzerTest, longHeadingsOfLevelOneAndTwo)
{
    const char *shorten = "Consider shortening the heading for better readability";
    const Expected cases[] = {
        {60, std::nullopt, "", ""},
        {61, info, "Long heading (61 characters)", shorten},
    };
    for (const int level : {1, 2}) {
        for (const Expected &c : cases) {
            SCOPED_TRACE(c.value);
            const QString text = QString(c.value, QLatin1Char('h'));
            expectOnly(analyze({Node::makeHeading(level, {Node::makeText(text)})}), ContentIssueType::longHeading, c);
        }
    }
    // At 200 characters this is far above the limit of 60, yet a level 3 heading raises no issue.
    // The blank at the end counts as a character but does not start another word.
    const QString words = QStringLiteral("word ").repeated(40);   // 200 characters, 40 words
    const ContentAnalysis third = analyze({Node::makeHeading(3, {Node::makeText(words)})});
    EXPECT_TRUE(third.issues.isEmpty());
    EXPECT_EQ(third.contentStats.headingCount, 1);
    EXPECT_EQ(third.contentStats.characterCount, 200);
    EXPECT_EQ(third.contentStats.wordCount, 40);
}

TEST(ContentAnalyzerTest, imagesCountWhereverTheParserPutsThem)
{
    const ContentAnalysis analysis = analyzeText(QStringLiteral(
        "Intro\n\n"
        "# Title ![a](h.png)\n\n"
        "Text ![b](p.png) and [![c](l.png)](https://x) **![d](s.png)**\n\n"
        "| ![e](t.png) | x |\n|---|---|\n| ![f](u.png) | y |\n\n"
        "- [ ] task ![g](v.png)\n"
        "> quoted ![h](q.png)\n"));
    // One image each in a heading, a paragraph, a link, bold text, a header cell, a body cell, a
    // task item and a quote. However many there are, one notice is given for the document.
    EXPECT_EQ(analysis.contentStats.imageCount, 8);
    ASSERT_EQ(analysis.issues.size(), 1);
    EXPECT_EQ(analysis.issues[0].type, ContentIssueType::largeImage);
    EXPECT_EQ(analysis.issues[0].severity, info);
    EXPECT_EQ(analysis.issues[0].description, QStringLiteral("Document contains images"));
    EXPECT_EQ(analysis.issues[0].suggestion, QStringLiteral("Images are scaled to fit page width"));

    // Three top-level image nodes: three counted, one notice.
    const ContentAnalysis top = analyze({Node::makeImage(QStringLiteral("a"), QStringLiteral("alt")),
                                         Node::makeImage(QStringLiteral("b"), {}),
                                         Node::makeImage(QStringLiteral("c"), {})});
    EXPECT_EQ(top.contentStats.imageCount, 3);
    EXPECT_EQ(top.issues.size(), 1);
}

// Each level is indented by two blanks more than its parent, the width of the "- " marker, so the
// parser nests it one level deeper.
QString nestedList(int depth)
{
    QString text;
    for (int level = 0; level < depth; ++level)
        text += QString(level * 2, QLatin1Char(' ')) + QStringLiteral("- level %1\n").arg(level + 1);
    return text;
}

TEST(ContentAnalyzerTest, deepNestingOnceAtLevelFive)
{
    // The depth is recorded down to 7, but the issue is raised once, on reaching level 5. Its text
    // therefore says 5, and levels 6 and 7 add no further issues.
    const ContentAnalysis seven = analyzeText(nestedList(7));
    EXPECT_EQ(seven.contentStats.maxNestingDepth, 7);
    expectOnly(seven, ContentIssueType::deepNesting,
               {5, info, "Deeply nested list (depth: 5)", "Deep nesting may affect readability"});

    const ContentAnalysis four = analyzeText(nestedList(4));
    EXPECT_EQ(four.contentStats.maxNestingDepth, 4);
    EXPECT_TRUE(four.issues.isEmpty());

    // A quote adds no level; a list in a task item is not visited.
    EXPECT_EQ(analyzeText(QStringLiteral("- item\n\n  > - quoted\n")).contentStats.maxNestingDepth, 2);
    // The inner list would make the depth 2 if it were visited. The text of the task item is left
    // out of both counts as well, although an image in a task item is counted, as the image test
    // shows.
    const ContentAnalysis task = analyzeText(QStringLiteral("- [ ] task words\n  - inner\n"));
    EXPECT_EQ(task.contentStats.maxNestingDepth, 1);
    EXPECT_EQ(task.contentStats.characterCount, 0);
    EXPECT_EQ(task.contentStats.wordCount, 0);
}

TEST(ContentAnalyzerTest, issuesComeInDocumentOrderDepthFirst)
{
    const QString wide = QStringLiteral("|a|b|c|d|e|f|\n|-|-|-|-|-|-|\n|1|2|3|4|5|6|\n");
    const QString code = QStringLiteral("```\n") + QString(90, QLatin1Char('c')) + QStringLiteral("\n```\n");
    const QString heading = QStringLiteral("# ") + QString(70, QLatin1Char('h')) + QLatin1Char('\n');
    QString deep = nestedList(5);
    // The fifth item starts at column 8 and its text at column 10, so ten blanks put the image
    // inside the deepest item. Its notice must come after the one for nesting and before the
    // table.
    deep += QString(10, QLatin1Char(' ')) + QStringLiteral("![pic](p.png)\n");
    const ContentAnalysis analysis =
        analyzeText(heading + QLatin1Char('\n') + code + QLatin1Char('\n') + deep + QLatin1Char('\n') + wide);
    QList<ContentIssueType> types;
    for (const ContentIssue &issue : analysis.issues)
        types << issue.type;
    // The order follows the place in the document and not the severity: the table's warning comes
    // last, after four plain notices.
    EXPECT_EQ(types, (QList<ContentIssueType>{ContentIssueType::longHeading, ContentIssueType::longCodeLine,
                                              ContentIssueType::deepNesting, ContentIssueType::largeImage,
                                              ContentIssueType::wideTable}));
}

TEST(ContentAnalyzerTest, countsTextOfHeadingsParagraphsAndTextInGraphemes)
{
    // The thumb with its skin tone is several code units but one character, so the paragraph has 9
    // + 2 = 11. The text node has 18 with its blanks and line breaks, and the accented letter adds
    // 1. The thematic break and the HTML node add nothing.
    const ContentAnalysis analysis = analyze({
        Node::makeParagraph({Node::makeText(QStringLiteral("two words")), Node::makeStrong({Node::makeText(QStringLiteral(" 👍🏽"))})}),
        Node::makeText(QStringLiteral("  one\ttwo\n\nthree  ")),
        Node::makeBlockquote({Node::makeHeading(4, {Node::makeText(QStringLiteral("é"))})}),
        Node::makeThematicBreak(),
        Node::makeHtml(QStringLiteral("<b>not counted</b>")),
    });
    EXPECT_EQ(analysis.contentStats.characterCount, 11 + 18 + 1);
    // The emoji stands alone after a blank and counts as a word, so the paragraph has three.
    // Strong text is joined with the text around it.
    EXPECT_EQ(analysis.contentStats.wordCount, 3 + 3 + 1);
    EXPECT_EQ(analysis.contentStats.headingCount, 1);
}

TEST(ContentAnalyzerTest, countWordsSplitsAtEveryBlank)
{
    EXPECT_EQ(ContentAnalyzer::countWords(QStringLiteral("  one\ttwo\n\nthree  ")), 3);
    EXPECT_EQ(ContentAnalyzer::countWords({}), 0);
    EXPECT_EQ(ContentAnalyzer::countWords(QStringLiteral(" \t\n ")), 0);
    // The no-break space, the next-line character and the ideographic space part words just as a
    // plain blank does.
    EXPECT_EQ(ContentAnalyzer::countWords(QStringLiteral("a\u00A0b\u0085c\u3000d")), 4);
}

// The arguments share one type, so a swapped pair still compiles. Their order is characters,
// headings, code blocks, tables, images.
ContentStats statsFor(int64_t characters, int64_t headings, int64_t code, int64_t tables, int64_t images)
{
    ContentStats stats;
    stats.characterCount = characters;
    stats.headingCount = headings;
    stats.codeBlockCount = code;
    stats.tableCount = tables;
    stats.imageCount = images;
    return stats;
}

TEST(ContentAnalyzerTest, pageEstimate)
{
    ExportSettings letter;
    // 3000 characters at 72 a line give 41 whole lines. Four headings add 3 lines each, the code
    // block 5 and the table 8. 66 lines on pages of 48 need two pages.
    const ContentStats worked = statsFor(3000, 4, 1, 1, 0);   // 41 + 12 + 5 + 8 = 66 lines of 48
    EXPECT_EQ(ContentAnalyzer::estimatePageCount(worked, letter), 2);
    ExportSettings landscape = letter;
    landscape.orientation = PageOrientation::landscape;        // 30 + 25 = 55 lines of 36
    EXPECT_EQ(ContentAnalyzer::estimatePageCount(worked, landscape), 2);
    // 71 characters do not fill a line of 72 and are rounded down to 0 lines, yet the result stays
    // at one page.
    EXPECT_EQ(ContentAnalyzer::estimatePageCount(statsFor(71, 0, 0, 0, 0), letter), 1);   // 0 lines
    // An image counts as 15 lines, so four of them make 60 and pass the 48 of one page.
    EXPECT_EQ(ContentAnalyzer::estimatePageCount(statsFor(0, 0, 0, 0, 4), letter), 2);    // 60 lines
    // Pages are rounded up: 96 lines fill exactly two pages of 48, and the 97th line below starts
    // a third.
    EXPECT_EQ(ContentAnalyzer::estimatePageCount(statsFor(72 * 96, 0, 0, 0, 0), letter), 2);
    EXPECT_EQ(ContentAnalyzer::estimatePageCount(statsFor(72 * 97, 0, 0, 0, 0), letter), 3);

    // Margins that leave less than one line, or none at all: one page.
    struct Room { int64_t top; int64_t bottom; };
    // Both margins together use up the height of the page or more. The number of lines on a page
    // would then be zero or negative, and dividing by it would fail or give a senseless count.
    for (const Room room : {Room{390, 390}, Room{396, 396}, Room{400, 400}, Room{405, 400}, Room{1000, 1000}}) {
        ExportSettings tight = letter;
        tight.marginTop = room.top;
        tight.marginBottom = room.bottom;
        SCOPED_TRACE(room.top + room.bottom);
        EXPECT_EQ(ContentAnalyzer::estimatePageCount(worked, tight), 1);
    }
    // Margins wider than the page still give a line of one character.
    ExportSettings narrow = letter;
    narrow.marginLeft = 700;
    // With one character to a line, 96 characters make 96 lines, which is two pages of 48.
    EXPECT_EQ(ContentAnalyzer::estimatePageCount(statsFor(96, 0, 0, 0, 0), narrow), 2);

    // analyze applies it to the walked counts.
    EXPECT_EQ(analyze({Node::makeImage(QStringLiteral("a"), {}), Node::makeImage(QStringLiteral("b"), {}),
                       Node::makeImage(QStringLiteral("c"), {}), Node::makeImage(QStringLiteral("d"), {})})
                  .estimatedPageCount,
              2);
}

TEST(ContentAnalyzerTest, analysingTwiceGivesEqualCountsButNewIssueIds)
{
    // A heading of 70 characters gives exactly one issue, so first() below has something to read.
    const MarkdownAST ast = MarkdownParser().parse(QStringLiteral("# ") + QString(70, QLatin1Char('x')));
    const ContentAnalysis first = ContentAnalyzer().analyze(ast, ExportSettings::defaults());
    const ContentAnalysis second = ContentAnalyzer().analyze(ast, ExportSettings::defaults());
    EXPECT_EQ(first.contentStats, second.contentStats);
    EXPECT_EQ(first.issues.first().description, second.issues.first().description);
    // The issue ids are new for each run and take part in the comparison. To find out whether a
    // document's result has changed, compare the counts or the issue texts, not whole analyses.
    EXPECT_NE(first, second);
}

} // namespace
