#include "document/MarkdownBlockMap.h"

#include "document/CmarkParser.h"
#include "document/MarkdownParser.h"

#include "QStringPrinter.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <cmark-gfm.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

using Kind = MarkdownBlockMap::Kind;

// A block as "kind first-last", with 0-based lines of the body.
QString describe(Kind kind, int firstLine, int lastLine)
{
    static const char *const names[] = {"quote", "list", "item", "code", "html", "paragraph",
                                        "heading", "break", "table", "other"};
    return QStringLiteral("%1 %2-%3").arg(QLatin1String(names[int(kind)])).arg(firstLine).arg(lastLine);
}

// As above, with the column its marker or first character stands at on its
// first line (a table's is left out: it is counted from the line its header
// was taken from).
QString describe(Kind kind, int firstLine, int lastLine, int column)
{
    const QString lines = describe(kind, firstLine, lastLine);
    return kind == Kind::table ? lines : lines + QStringLiteral(" @%1").arg(column);
}

// The blocks holding `line` of the map around the end of that line,
// outermost first.
QStringList blocksAt(const QString &text, int line)
{
    const int body = MarkdownBlockMap::around(text, {0, 0}).bodyStart();
    int place = body;
    for (int skipped = 0; skipped < line; ++skipped)
        place = int(text.indexOf(QLatin1Char('\n'), place)) + 1;
    place = int(text.indexOf(QLatin1Char('\n'), place));
    const MarkdownBlockMap map = MarkdownBlockMap::around(text, {place < 0 ? int(text.size()) : place, 0});
    QStringList described;
    for (const int index : map.blocksAt(line)) {
        const MarkdownBlockMap::Block &block = map.blocks()[index];
        described << describe(block.kind, block.firstLine, block.lastLine);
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
        {"a comment to the line that ends it", QStringLiteral("<!-- a\nb -->\nc"), 0, {QStringLiteral("html 0-1")}},
        {"a <pre> block over a blank line, to its end tag", QStringLiteral("<pre>\n\nb\n</PRE>\nc"), 2,
         {QStringLiteral("html 0-3")}},
        {"a <style> block ended by another element's end tag", QStringLiteral("> <style>\n> b\n> </pre> c\n> d"), 1,
         {QStringLiteral("quote 0-3"), QStringLiteral("html 0-2")}},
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

namespace {

// The blocks of a finished parse of the whole text, as the preview parses it
// (its options and its guard of footnote definitions), with the lines each
// spans: quotes, lists and items hold the blocks in them.
struct ReferenceBlock
{
    Kind kind = Kind::other;
    int firstLine = 0;
    int lastLine = 0;
    int column = 0;
    std::vector<ReferenceBlock> children;
};

// The kind of a block of the tree, told by the name cmark-gfm gives its type
// (a task list item is named by its extension).
Kind referenceKind(cmark_node *node)
{
    static const std::pair<const char *, Kind> kinds[] = {
        {"block_quote", Kind::quote}, {"list", Kind::list},           {"item", Kind::item},
        {"tasklist", Kind::item},     {"code_block", Kind::code},     {"html_block", Kind::html},
        {"paragraph", Kind::paragraph}, {"heading", Kind::heading}, {"thematic_break", Kind::thematicBreak},
        {"table", Kind::table},
    };
    const char *type = cmark_node_get_type_string(node);
    const auto named = std::find_if(std::begin(kinds), std::end(kinds),
                                    [type](const auto &kind) { return std::strcmp(kind.first, type) == 0; });
    return named == std::end(kinds) ? Kind::other : named->second;
}

int lineBreaksIn(const char *text)
{
    int lines = 0;
    for (const char *c = text; c && *c; ++c)
        lines += *c == '\n' || (*c == '\r' && c[1] != '\n');
    return lines;
}

class ReferenceParse
{
public:
    explicit ReferenceParse(const QString &text)
    {
        QString body = text.mid(MarkdownParser::splitFrontMatter(text).bodyOffset);
        // The parser leaves out a byte-order mark; the columns it gives then
        // count its bytes.
        if (body.startsWith(QChar(0xFEFF)))
            body.remove(0, 1);
        static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
        m_lines = body.split(lineEnd);
        // The preview's guard: "[^1]:" stays a paragraph (the pool's only
        // footnote label).
        body.replace(QStringLiteral("[^1]:"), QStringLiteral("[^1]") + QChar(0xFDD6) + QLatin1Char(':'));
        cmark_node *document = parse(body.toUtf8());
        cmark_node *ended = parse(body.toUtf8() + "\n\n");
        m_blocks = childrenOf(document, ended, std::numeric_limits<int>::max());
        cmark_node_free(document);
        cmark_node_free(ended);
    }

    // The blocks holding `line`, outermost first, as "kind first-last @column".
    QStringList blocksAt(int line) const
    {
        QStringList described;
        const std::vector<ReferenceBlock> *level = &m_blocks;
        while (level) {
            const auto holding = std::find_if(level->begin(), level->end(), [line](const ReferenceBlock &block) {
                return block.firstLine <= line && line <= block.lastLine;
            });
            if (holding == level->end())
                break;
            described << describe(holding->kind, holding->firstLine, holding->lastLine, holding->column);
            level = &holding->children;
        }
        return described;
    }

private:
    static cmark_node *parse(const QByteArray &utf8)
    {
        cmark_parser *parser = newCmarkParser(MarkdownParser::Options{}, nullptr);
        cmark_parser_feed(parser, utf8.constData(), size_t(utf8.size()));
        cmark_node *document = cmark_parser_finish(parser);
        cmark_parser_free(parser);
        return document;
    }

    // A 1-based byte column of a 0-based line, in UTF-16 code units from 0.
    int columnAt(int line, int byteColumn) const
    {
        if (line < 0 || line >= m_lines.size())
            return -1;
        return int(QString::fromUtf8(m_lines.at(line).toUtf8().left(byteColumn - 1)).size());
    }

    // The children of `node` (0-based lines). `ended` is the same node of a
    // parse of the text with a blank line after it, where a setext heading
    // is always ended by the line after its underline, as at the end of the
    // text it may not be. Blocks report their lines as cmark-gfm does, put
    // right where it reports them otherwise: a code block spans its fences
    // and code, not the blank lines or the line that ended it; a setext
    // heading ends with its underline; a table starts at its header row, and
    // the paragraph it took that row from (reported without lines) ends
    // above it.
    std::vector<ReferenceBlock> childrenOf(cmark_node *node, cmark_node *ended, int parentLast) const
    {
        std::vector<ReferenceBlock> blocks;
        for (cmark_node *child = cmark_node_first_child(node), *endedChild = cmark_node_first_child(ended); child;
             child = cmark_node_next(child), endedChild = cmark_node_next(endedChild)) {
            ReferenceBlock block;
            block.kind = referenceKind(child);
            block.firstLine = cmark_node_get_start_line(child) - 1;
            block.lastLine = std::max(block.firstLine, cmark_node_get_end_line(child) - 1);
            block.column = columnAt(block.firstLine, cmark_node_get_start_column(child));
            const int reported = cmark_node_get_end_line(child) - 1;
            const int endedAt = cmark_node_get_end_line(endedChild) - 1;
            if (block.kind == Kind::code) {
                const int code = lineBreaksIn(cmark_node_get_literal(child));
                int length = 0;
                int offset = 0;
                char character = 0;
                if (cmark_node_get_fenced(child, &length, &offset, &character)) {
                    // Closed by a fence when the block holding it goes on
                    // through the line after its code.
                    const bool closed = reported == block.firstLine + code + 1 && parentLast >= reported;
                    block.lastLine = block.firstLine + code + (closed ? 1 : 0);
                } else {
                    block.lastLine = block.firstLine + code - 1;
                }
            } else if (block.kind == Kind::html) {
                // Raw HTML holds every line it spans, the one with its end
                // marker included.
                block.lastLine = block.firstLine + std::max(1, lineBreaksIn(cmark_node_get_literal(child))) - 1;
            } else if (block.kind == Kind::heading && endedAt > block.firstLine) {
                block.lastLine = endedAt - 1;
            } else if (block.kind == Kind::table) {
                cmark_node *header = cmark_node_first_child(child);
                cmark_node *row = cmark_node_next(header);
                const int delimiter = row ? cmark_node_get_start_line(row) - 2 : block.lastLine;
                if (!blocks.empty() && blocks.back().kind == Kind::paragraph && blocks.back().firstLine < 0) {
                    blocks.back().firstLine = block.firstLine;
                    blocks.back().lastLine = delimiter - 2;
                    blocks.back().column = block.column;
                }
                block.firstLine = delimiter - 1;
            }
            if (block.kind == Kind::quote || block.kind == Kind::list || block.kind == Kind::item)
                block.children = childrenOf(child, endedChild, block.lastLine);
            blocks.push_back(std::move(block));
        }
        return blocks;
    }

    QStringList m_lines;
    std::vector<ReferenceBlock> m_blocks;
};

// A short note of random lines: each a container's marker or indentation
// (or none) before a line of some block, joined by LF, CRLF or CR, under
// front matter or not.
QString randomNote(QRandomGenerator &random)
{
    static const char *const prefixes[] = {
        "", "", "", "", "> ", "> ", "> > ", ">", ">\t", "> > > ", "- ", "- ", "1. ", "2) ", "10. ", "* ", "-\t",
        "-     ", "  ", "  ", "   ", "\t", "    ", "  > ", "> - ", "- > ", " - ", "\t- ", "> 1. ", "1. - ",
    };
    static const char *const contents[] = {
        "text", "more words", "\u00fc w\u00f6rds", "", "", "```", "```py", "~~~", "````", "   ```", "``` x ```",
        ">>> x", "> >>> x", "===", "---", "  ---", "***", "# Heading", "## h ##", "#", "| a | b |", "| - | - |",
        "a | b", "|---|---|", "\u00fc | \u00f6", "<div>", "</div>", "<!-- c", "-->", "<!-- one -->", "<pre>",
        "</pre>", "<?php", "?>", "<a href=\"x\">", "- item", "1. item", "- [ ] task", "    code", "\tcode",
        "[^1]: note", "[a]: /url", "x\\", "-", "  ",
    };
    QStringList lines;
    const int count = 1 + int(random.bounded(9));
    for (int i = 0; i < count; ++i)
        lines << QString::fromUtf8(prefixes[random.bounded(int(std::size(prefixes)))])
                     + QString::fromUtf8(contents[random.bounded(int(std::size(contents)))]);
    static const char *const lineEnds[] = {"\n", "\n", "\n", "\n", "\n", "\n", "\r\n", "\r\n", "\r"};
    const QString lineEnd = QString::fromLatin1(lineEnds[random.bounded(int(std::size(lineEnds)))]);
    QString note = lines.join(lineEnd);
    if (random.bounded(2) == 0)
        note += lineEnd;
    if (random.bounded(8) == 0)
        note.prepend(QStringLiteral("---") + lineEnd + QStringLiteral("a: 1") + lineEnd + QStringLiteral("---")
                     + lineEnd);
    if (random.bounded(16) == 0)
        note.prepend(QChar(0xFEFF));
    return note;
}

// The note as C escapes would write it, its line ends and tabs shown.
std::string visible(const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    shown.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    shown.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    shown.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return '"' + shown.toStdString() + '"';
}

} // namespace

// Many short notes of random lines: on every line, with the place at its
// end, the map gives the blocks a finished parse of the whole note gives.
// Some notes go on past what the map reads at first, with blocks that the
// note's last block may take in.
TEST(MarkdownBlockMapTest, GivesTheBlocksOfAFinishedParseOnEveryLine)
{
    QString tail;
    for (int i = 0; i < 700; ++i)
        tail += QStringLiteral("- item %1\n\n> quote\n\nwords\n\n").arg(i);
    QRandomGenerator random(132);
    int compared = 0;
    for (int note = 0; note < 3000; ++note) {
        const QString lines = randomNote(random);
        const bool long_ = note % 50 == 0;
        const QString text = long_ ? lines + QLatin1Char('\n') + tail : lines;
        const ReferenceParse reference(text);
        const MarkdownBlockMap whole = MarkdownBlockMap::around(lines, {0, 0});
        for (int line = 0; line < whole.lineCount(); ++line) {
            const MarkdownBlockMap map = MarkdownBlockMap::around(text, {whole.lineEnd(line), 0});
            QStringList blocks;
            for (const int index : map.blocksAt(line)) {
                const MarkdownBlockMap::Block &block = map.blocks()[index];
                blocks << describe(block.kind, block.firstLine, block.lastLine,
                                   block.start - map.lineStart(std::max(0, block.firstLine)));
            }
            ASSERT_EQ(blocks, reference.blocksAt(line))
                << "line " << line << " of " << visible(lines) << (long_ ? " and a long tail" : "");
            ++compared;
        }
    }
    EXPECT_GT(compared, 10000);
}

namespace {

// The blocks holding the place's line, as the map gives them and as a
// finished parse of the whole text gives them.
QStringList mapBlocksAt(const MarkdownBlockMap &map, int line)
{
    QStringList blocks;
    for (const int index : map.blocksAt(line)) {
        const MarkdownBlockMap::Block &block = map.blocks()[index];
        blocks << describe(block.kind, block.firstLine, block.lastLine,
                           block.start - map.lineStart(std::max(map.firstLine(), block.firstLine)));
    }
    return blocks;
}

} // namespace

// Notes of many short parts between blank lines: on every line the map,
// which reads from a line above the place where a parse from the start
// reads on as from a start, gives the blocks a finished parse of the whole
// note gives. Fences and raw HTML opened, closed or never closed in earlier
// parts are what it must see through.
TEST(MarkdownBlockMapTest, GivesTheBlocksOfAFinishedParseOnEveryLineOfALongNote)
{
    QRandomGenerator random(138);
    static const char *const parts[] = {"Words here.", "Words\nmore words.", "```sh\ncode\n```", "~~~~ txt\n```\n~~~~",
                                        "<!-- a\nb -->", "<pre>\n\nx\n</pre>", "- item\n  ```\n  x\n  ```",
                                        "> ```\n> x", "- a\n\n  ```\n  b", "  ```", "<!--", "-->",
                                        "| a |\n| - |\n<custom>\n```"};
    int compared = 0;
    int readFromAbove = 0;
    for (int note = 0; note < 300; ++note) {
        QStringList pieces;
        const int count = 2 + int(random.bounded(10));
        for (int i = 0; i < count; ++i) {
            pieces << (random.bounded(3) == 0 ? QString::fromUtf8(parts[random.bounded(int(std::size(parts)))])
                                              : randomNote(random));
        }
        const QString text = pieces.join(random.bounded(4) == 0 ? QStringLiteral("\n") : QStringLiteral("\n\n"));
        const ReferenceParse reference(text);
        const MarkdownBlockMap whole = MarkdownBlockMap::around(text, {int(text.size()), 0});
        // Where each line of the body starts, its line breaks "\n", "\r\n" or "\r".
        std::vector<int> starts = {whole.bodyStart()};
        for (int at = whole.bodyStart(); at < text.size(); ++at) {
            if (text.at(at) == QLatin1Char('\r') && text.mid(at + 1, 1) == QLatin1String("\n"))
                ++at;
            if (text.at(at) == QLatin1Char('\r') || text.at(at) == QLatin1Char('\n'))
                starts.push_back(at + 1);
        }
        ASSERT_EQ(int(starts.size()), whole.lineCount()) << visible(text);
        for (int line = 0; line < whole.lineCount(); ++line) {
            const int place = starts[std::size_t(line)];
            const MarkdownBlockMap map = MarkdownBlockMap::around(text, {place, 0});
            ASSERT_EQ(mapBlocksAt(map, line), reference.blocksAt(line))
                << "line " << line << " of " << visible(text);
            readFromAbove += map.firstLine() > 0;
            ++compared;
        }
    }
    EXPECT_GT(compared, 5000);
    // Many places are read from a line near them (where a fence with no
    // info string comes above, whether it opens or closes is known only
    // from the text's start).
    EXPECT_GT(readFromAbove, compared / 4);
}

// A fence or raw HTML opened at the top and never ended holds a place far
// down, whatever lines that would end other ones come between.
TEST(MarkdownBlockMapTest, WhatOpenedAtTheTopHoldsAPlaceFarDown)
{
    QString filler;
    for (int i = 0; i < 3000; ++i)
        filler += QStringLiteral("Words %1.\n\n```sh\ncode\n```\n\n~~~ txt\ntilde\n~~~\n\n- item\n\n").arg(i);
    struct Case {
        const char *what;
        QString opening;
        Kind kind;
    };
    const Case cases[] = {
        {"a longer backtick fence", QStringLiteral("````"), Kind::code},
        {"a longer tilde fence", QStringLiteral("~~~~ sh"), Kind::code},
        {"a comment", QStringLiteral("<!-- never ended"), Kind::html},
        {"a <pre> element", QStringLiteral("<pre>"), Kind::html},
        {"an instruction", QStringLiteral("<?php"), Kind::html},
        {"a declaration", QStringLiteral("<!DOCTYPE"), Kind::html},
        {"CDATA", QStringLiteral("<![CDATA["), Kind::html},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString text = c.opening + QStringLiteral("\n\n") + filler + QStringLiteral("Last words.\n");
        const int place = int(text.size()) - 4;
        const MarkdownBlockMap map = MarkdownBlockMap::around(text, {place, 0});
        const std::vector<int> path = map.blocksAt(map.lineOf(place));
        ASSERT_EQ(path.size(), 1u);
        EXPECT_EQ(map.blocks()[path.front()].kind, c.kind);
        EXPECT_EQ(map.blocks()[path.front()].firstLine, 0);
    }
    // Ended, the same opening leaves the place to a paragraph near it.
    const QString text = QStringLiteral("<!-- ended\n-->\n\n") + filler + QStringLiteral("Last words.\n");
    const MarkdownBlockMap map = MarkdownBlockMap::around(text, {int(text.size()) - 4, 0});
    const std::vector<int> path = map.blocksAt(map.lineOf(int(text.size()) - 4));
    ASSERT_EQ(path.size(), 1u);
    EXPECT_EQ(map.blocks()[path.front()].kind, Kind::paragraph);
    EXPECT_GT(map.firstLine(), map.lineOf(int(text.size()) - 4) - 20);
}

// A paragraph's first lines that are link reference definitions, which the
// parser takes out of its text: a run of them with text after it, and a
// definition whose title is on lines of its own.
TEST(MarkdownBlockMapTest, AParagraphSaysHowManyOfItsLinesAreDefinitions)
{
    struct Case {
        const char *what;
        QString text;
        int line;
        int definitionLines;
    };
    const Case cases[] = {
        {"no definition", QStringLiteral("a\nb\n\nc"), 0, 0},
        {"a definition, then text", QStringLiteral("[a]: /u\nText after.\n\nc"), 1, 1},
        {"a definition over three lines, then text", QStringLiteral("[r]:\n  /u\n  \"T\"\nText.\n"), 3, 3},
        {"in a quote, at the end of the text", QStringLiteral("> [a]: /u\n> [b]: /v\n> Text."), 2, 2},
        {"a bracket that is no definition", QStringLiteral("[a] and b\nc\n\nd"), 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int place = 0;
        for (int skipped = 0; skipped < c.line; ++skipped)
            place = int(c.text.indexOf(QLatin1Char('\n'), place)) + 1;
        const MarkdownBlockMap map = MarkdownBlockMap::around(c.text, {place, 0});
        const std::vector<int> path = map.blocksAt(c.line);
        ASSERT_FALSE(path.empty());
        const MarkdownBlockMap::Block &paragraph = map.blocks()[path.back()];
        ASSERT_EQ(paragraph.kind, Kind::paragraph);
        EXPECT_EQ(paragraph.definitionLines, c.definitionLines);
    }
}

