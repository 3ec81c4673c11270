#include "document/MarkdownBlockMap.h"

#include "QStringPrinter.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using Kind = MarkdownBlockMap::Kind;

// The blocks holding `line` of the map around the end of that line,
// outermost first, as "kind first-last" with 0-based lines of the body.
QStringList blocksAt(const QString &text, int line)
{
    static const char *const names[] = {"quote", "list", "item", "code", "html", "paragraph",
                                        "heading", "break", "table", "other"};
    const int body = MarkdownBlockMap::around(text, {0, 0}).bodyStart();
    int place = body;
    for (int skipped = 0; skipped < line; ++skipped)
        place = int(text.indexOf(QLatin1Char('\n'), place)) + 1;
    place = int(text.indexOf(QLatin1Char('\n'), place));
    const MarkdownBlockMap map = MarkdownBlockMap::around(text, {place < 0 ? int(text.size()) : place, 0});
    QStringList described;
    for (const int index : map.blocksAt(line)) {
        const MarkdownBlockMap::Block &block = map.blocks()[index];
        described << QStringLiteral("%1 %2-%3").arg(QLatin1String(names[int(block.kind)])).arg(block.firstLine).arg(block.lastLine);
    }
    return described;
}

} // namespace

// The lines a block spans, where cmark-gfm reports them otherwise: a fenced
// block never closed ends with the text (or its container) that ended it, a
// setext heading with its underline, a paragraph whose last line a table
// took ends above it; a block still open when the text ends goes to its end.
TEST(MarkdownBlockMapTest, BlocksSpanTheLinesThePreviewShowsThemOn)
{
    struct Case {
        const char *what;
        QString text;
        int line;
        QStringList blocks;
    };
    const Case cases[] = {
        {"a closed fence", QStringLiteral("```\na\n```\nb"), 1, {QStringLiteral("code 0-2")}},
        {"a fence never closed in a quote", QStringLiteral("> ```\n> a\n\nb"), 1,
         {QStringLiteral("quote 0-1"), QStringLiteral("code 0-1")}},
        {"a fence never closed in an item", QStringLiteral("1. x\n   ```\n   a\nb"), 2,
         {QStringLiteral("list 0-2"), QStringLiteral("item 0-2"), QStringLiteral("code 1-2")}},
        {"a fence never closed at the end", QStringLiteral("x\n\n~~~\na\n\n"), 3, {QStringLiteral("code 2-4")}},
        {"a fence in a quote whose code starts with \">\"", QStringLiteral("> ```py\n> >>> x\n> ```\n"), 1,
         {QStringLiteral("quote 0-2"), QStringLiteral("code 0-2")}},
        {"a fence in an item indented with a tab", QStringLiteral("1. a\n\t```\n\tx\n\t```\n2. b"), 2,
         {QStringLiteral("list 0-4"), QStringLiteral("item 0-3"), QStringLiteral("code 1-3")}},
        {"indented code, blank lines after it", QStringLiteral("a\n\n    x\n\n    y\n\n\nb"), 4, {QStringLiteral("code 2-4")}},
        {"a setext heading, a blank line after it", QStringLiteral("T\nmore\n===\n\nb"), 1, {QStringLiteral("heading 0-2")}},
        {"a setext heading, a paragraph right after it", QStringLiteral("T\n===\nb"), 0, {QStringLiteral("heading 0-1")}},
        {"a fence never closed in a quote in a quote, ended by the outer quote's line",
         QStringLiteral("> > ```\n> > a\n>\n> b"), 1,
         {QStringLiteral("quote 0-3"), QStringLiteral("quote 0-1"), QStringLiteral("code 0-1")}},
        {"a fence never closed in an item, ended by a link reference definition",
         QStringLiteral("1. ```\n   a\n[a]: /url\n\nb"), 1,
         {QStringLiteral("list 0-1"), QStringLiteral("item 0-1"), QStringLiteral("code 0-1")}},
        {"a setext heading in a quote, ended by the quote's blank line", QStringLiteral("> T\n> ===\n>\n> b"), 1,
         {QStringLiteral("quote 0-3"), QStringLiteral("heading 0-1")}},
        {"a heading of no text, blank lines after it", QStringLiteral("- a\n  #\n\n"), 1,
         {QStringLiteral("list 0-2"), QStringLiteral("item 0-2"), QStringLiteral("heading 1-1")}},
        {"link reference definitions at the end are no block", QStringLiteral("> [a]: /a\n> [b]: /b"), 1,
         {QStringLiteral("quote 0-1")}},
        {"a table that took a paragraph's last line", QStringLiteral("p\nq\n| a |\n| - |\n| x |"), 1,
         {QStringLiteral("paragraph 0-1")}},
        {"the header of that table", QStringLiteral("p\nq\n| a |\n| - |\n| x |"), 2, {QStringLiteral("table 2-4")}},
        {"a footnote definition is a paragraph", QStringLiteral("[^1]: a\n[^2]: b\n"), 1, {QStringLiteral("paragraph 0-1")}},
        {"front matter is no part of the body", QStringLiteral("---\na: 1\n---\n- x\n"), 0,
         {QStringLiteral("list 0-0"), QStringLiteral("item 0-0"), QStringLiteral("paragraph 0-0")}},
        {"CRLF line ends", QStringLiteral("> a\r\n> b\r\n\r\nc\r\n"), 1,
         {QStringLiteral("quote 0-1"), QStringLiteral("paragraph 0-1")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(blocksAt(c.text, c.line), c.blocks);
    }
}

// A place far into a long note is read with everything before it: a fence
// opened (and never closed) at the top holds a caret a megabyte down, and
// blocks before the place that the parse let go of change nothing after it.
TEST(MarkdownBlockMapTest, APlaceFarDownIsHeldByWhatOpenedAboveIt)
{
    QString filler;
    for (int i = 0; i < 20000; ++i)
        filler += QStringLiteral("- item %1\n\n> quote\n\nwords\n\n").arg(i);
    const QString open = QStringLiteral("```\n") + filler + QStringLiteral("x\n");
    const MarkdownBlockMap inCode = MarkdownBlockMap::around(open, {int(open.size()) - 1, 0});
    const int last = inCode.lineOf(int(open.size()) - 1);
    ASSERT_EQ(inCode.blocksAt(last).size(), 1u);
    const MarkdownBlockMap::Block &code = inCode.blocks()[inCode.blocksAt(last).front()];
    EXPECT_EQ(code.kind, Kind::code);
    EXPECT_EQ(code.firstLine, 0);
    EXPECT_FALSE(code.closed);

    const QString text = filler + QStringLiteral("> ```\n> >>> x\n> ```\n");
    const int place = int(text.size()) - 8;
    const MarkdownBlockMap map = MarkdownBlockMap::around(text, {place, 0});
    const std::vector<int> path = map.blocksAt(map.lineOf(place));
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(map.blocks()[path[0]].kind, Kind::quote);
    EXPECT_EQ(map.blocks()[path[1]].kind, Kind::code);
    EXPECT_TRUE(map.blocks()[path[1]].closed);
    EXPECT_EQ(map.line(map.blocks()[path[1]].lastLine), QStringLiteral("> ```"));
}
