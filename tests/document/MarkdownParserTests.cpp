/*
 * Checks the trees that MarkdownParser builds from Markdown text. A table of named cases compares
 * whole node lists, source lines included, while separate tests look at node kinds, equality,
 * nesting limits and the split between front matter and body. Trees come from parse(), which makes
 * a new parser for each call, so the tests share no parser object. Expected trees are put together
 * with the make functions of MarkdownNode, and PrintTo shows the nodes when a comparison fails.
 */
#include "document/MarkdownParser.h"

#include <gtest/gtest.h>

using N = MarkdownNode;

namespace {

MarkdownAST parse(const QString &text)
{
    return MarkdownParser().parse(text);
}

N text(const char *t)
{
    return N::makeText(QString::fromUtf8(t));
}

// n nested bullet lists, one item each, every item "x" plus the next list.
QString nestedLists(int n)
{
    QString out;
    // Each level is indented two spaces more than the last, the width of "- ", so its marker falls
    // inside the item above. For n = 3 the lines are "- x", "  - x" and "    - x"; the list at
    // level k therefore starts on source line k, which the nesting test relies on.
    for (int i = 0; i < n; ++i)
        out += QString(i * 2, QLatin1Char(' ')) + QStringLiteral("- x\n");
    return out;
}

} // namespace

// Readable failures: kind, line and plain text of each node.
void PrintTo(const MarkdownNode &node, std::ostream *os)
{
    *os << "{kind " << int(node.kind) << " line " << node.sourceLine.value_or(0) << " \""
        << node.plainText().toStdString() << "\"}";
}

struct ParseCase
{
    // Doubles as the end of the test's name, through the lambda after the table, so GoogleTest
    // needs it unique and made of letters, digits and underscores.
    const char *name;
    const char *markdown;
    // Compared as a whole, so a right structure on a wrong source line fails too.
    MarkdownNodes expected;
};

class MarkdownParserCases : public testing::TestWithParam<ParseCase>
{
};

TEST_P(MarkdownParserCases, BuildsTree)
{
    const ParseCase &c = GetParam();
    EXPECT_EQ(parse(QString::fromUtf8(c.markdown)).nodes, c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Parser, MarkdownParserCases,
    testing::Values(
        ParseCase{"empty", "", {}},
        ParseCase{"frontMatterThenHeading", "---\ntitle: x\n---\n\n# Hi\n", {N::makeHeading(1, {text("Hi")}, 5)}},
        ParseCase{"frontMatterClosedByDots", "---\na: 1\n...\nText\n", {N::makeParagraph({text("Text")}, 4)}},
        ParseCase{"frontMatterCrlf", "---\r\na: 1\r\n---\r\nText\r\n", {N::makeParagraph({text("Text")}, 4)}},
        ParseCase{"unclosedFrontMatterIsRule",
                  "---\nText\n",
                  {N::makeThematicBreak(1), N::makeParagraph({text("Text")}, 2)}},
        ParseCase{"longRuleIsNoFrontMatter",
                  "-----\nA\n\n---\n\nB\n",
                  {N::makeThematicBreak(1), N::makeParagraph({text("A")}, 2), N::makeThematicBreak(4),
                   N::makeParagraph({text("B")}, 6)}},
        ParseCase{"softBreakIsSpace", "a\nb\n", {N::makeParagraph({text("a"), text(" "), text("b")}, 1)}},
        ParseCase{"hardBreak", "a  \nb\n", {N::makeParagraph({text("a"), N::makeLineBreak(), text("b")}, 1)}},
        ParseCase{"bareAddressStaysText",
                  "see https://example.com\n",
                  {N::makeParagraph({text("see https://example.com")}, 1)}},
        ParseCase{"angleAddressIsLink",
                  "<https://example.com>\n",
                  {N::makeParagraph({N::makeLink(QStringLiteral("https://example.com"), std::nullopt,
                                                 {text("https://example.com")})},
                                    1)}},
        ParseCase{"taskItemParagraphsRunTogether",
                  "- [x] one\n\n  two\n",
                  {N::makeUnorderedList({{N::makeTaskListItem(true, {text("one"), text("two")})}}, 1)}},
        ParseCase{"openTaskItem",
                  "1. [ ] todo\n",
                  {N::makeOrderedList({{N::makeTaskListItem(false, {text("todo")})}}, 1, 1)}},
        ParseCase{"orderedStart",
                  "3. a\n",
                  {N::makeOrderedList({{N::makeParagraph({text("a")}, 1)}}, 3, 1)}},
        ParseCase{"tableAlignments",
                  "| a | b | c |\n|:--|:-:|---|\n| 1 | 2 | 3 |\n",
                  {N::makeTable({TableCell{{text("a")}, TableAlignment::left},
                                 TableCell{{text("b")}, TableAlignment::center},
                                 TableCell{{text("c")}, TableAlignment::none}},
                                {{TableCell{{text("1")}, TableAlignment::left},
                                  TableCell{{text("2")}, TableAlignment::center},
                                  TableCell{{text("3")}, TableAlignment::none}}},
                                1)}},
        ParseCase{"imageSize",
                  "![a](<pic.png =300x200>)\n",
                  {N::makeParagraph({N::makeImage(QStringLiteral("pic.png"), QStringLiteral("a"), {}, 300, 200)},
                                    1)}},
        ParseCase{"imageWidthOnly",
                  "![a](<pic.png =300>)\n",
                  {N::makeParagraph({N::makeImage(QStringLiteral("pic.png"), QStringLiteral("a"), {}, 300)}, 1)}},
        ParseCase{"imageSizeTooLarge",
                  "![a](<pic.png =99999999999>)\n",
                  {N::makeParagraph({N::makeImage(QStringLiteral("pic.png"), QStringLiteral("a"))}, 1)}},
        ParseCase{"imageAltAndTitle",
                  "![*big* `x`](p.png \"T\")\n",
                  {N::makeParagraph({N::makeImage(QStringLiteral("p.png"), QStringLiteral("big `x`"),
                                                  QStringLiteral("T"))},
                                    1)}},
        ParseCase{"strikethroughAndCode",
                  "~~a~~ `c`\n",
                  {N::makeParagraph({N::makeStrikethrough({text("a")}), text(" "), N::makeCode(QStringLiteral("c"))},
                                    1)}},
        ParseCase{"fencedAndIndentedCode",
                  "```swift\nlet a\n```\n\n    b\n",
                  {N::makeCodeBlock(QStringLiteral("swift"), QStringLiteral("let a\n"), 1),
                   N::makeCodeBlock(std::nullopt, QStringLiteral("b\n"), 5)}},
        ParseCase{"htmlBlockAndInline",
                  "<div>\nx\n</div>\n\na <b>c</b>\n",
                  {N::makeHtml(QStringLiteral("<div>\nx\n</div>\n")),
                   N::makeParagraph({text("a "), N::makeHtml(QStringLiteral("<b>")), text("c"),
                                     N::makeHtml(QStringLiteral("</b>"))},
                                    5)}},
        ParseCase{"footnoteDefinitionIsNoLinkReference",
                  "x[^1]\n\n[^1]: word\n",
                  {N::makeParagraph({text("x[^1]")}, 1), N::makeParagraph({text("[^1]: word")}, 3)}},
        ParseCase{"blockquote",
                  "> q\n",
                  {N::makeBlockquote({N::makeParagraph({text("q")}, 1)}, 1)}}),
    [](const testing::TestParamInfo<ParseCase> &info) { return std::string(info.param.name); });

TEST(MarkdownParser, SmartPunctuation)
{
    // Two hyphens become an en dash and three an em dash, so the longer run must be recognised
    // before the shorter. The escapes take exactly four hex digits, which is why the letter a can
    // follow 201c directly.
    EXPECT_EQ(MarkdownNode::plainTextOfNodes(parse(QStringLiteral("\"a\" 'b' x--y x---y...")).nodes),
              QStringLiteral("\u201ca\u201d \u2018b\u2019 x\u2013y x\u2014y\u2026"));
}

TEST(MarkdownParser, WikilinksFootnotesMathAndTagsStayText)
{
    const MarkdownAST ast = parse(QStringLiteral("[[Note]] x[^1] $a$ #tag\n"));
    // Stops the test here on a wrong count, because the loop below indexes the first node.
    ASSERT_EQ(ast.nodes.size(), 1u);
    // Checking the kind of each child and then the joined text keeps the test independent of how
    // many text nodes the line is split into.
    for (const MarkdownNode &node : ast.nodes[0].content)
        EXPECT_EQ(node.kind, MarkdownNode::Kind::text);
    EXPECT_EQ(MarkdownNode::plainTextOfNodes(ast.nodes), QStringLiteral("[[Note]] x[^1] $a$ #tag"));
}

// Eleven nested lists go in; ten must come out as lists, with a paragraph of fixed text in place
// of the eleventh.
TEST(MarkdownParser, CapsListNestingAtTenLevels)
{
    const MarkdownAST ast = parse(nestedLists(11));
    ASSERT_EQ(ast.nodes.size(), 1u);
    // Points into ast and moves one level down per round, so ast has to outlive the walk.
    const MarkdownNode *list = &ast.nodes[0];
    // Nine rounds take the pointer from the list at level 1 to the one at level 10, which is
    // checked after the loop because its second child is no longer a list.
    for (int depth = 1; depth < 10; ++depth) {
        ASSERT_EQ(list->kind, MarkdownNode::Kind::unorderedList) << depth;
        // Each item holds its own paragraph "x" first and the nested list second. The size is
        // asserted before items[0][1] is read.
        ASSERT_EQ(list->items.at(0).size(), 2u) << depth;
        list = &list->items[0][1];
    }
    ASSERT_EQ(list->kind, MarkdownNode::Kind::unorderedList);
    ASSERT_EQ(list->items.at(0).size(), 2u);
    EXPECT_EQ(list->items[0][1], N::makeParagraph({text("[List too deeply nested]")}, 11));
}

TEST(MarkdownParser, SameTextEqualsAndMovedParagraphDiffers)
{
    EXPECT_EQ(parse(QStringLiteral("# A\n\nb\n")), parse(QStringLiteral("# A\n\nb\n")));
    EXPECT_NE(parse(QStringLiteral("b\n")), parse(QStringLiteral("\nb\n")));
}

TEST(MarkdownParser, SplitsFrontMatterOnlyWhenClosed)
{
    struct Case
    {
        const char *text;
        // Index of the first character after the closing fence and its line break, or 0 when there
        // is no front matter.
        qsizetype offset;
        // Line breaks up to that index, which is what the parser must add to line numbers in the
        // body.
        int lines;
    };
    // In the first case the lines take 4, 2 and 4 characters, which gives offset 10 and three line
    // breaks. Without the last line break the offset is 9 and the count 2. The third case shows
    // that a space after the opening fence is allowed and that front matter may be empty. In the
    // others the first line is no exact fence or no closing fence follows, so both results stay 0.
    const Case cases[] = {
        {"---\na\n---\nbody", 10, 3},
        {"---\na\n---", 9, 2},
        {"--- \n---\n", 9, 2},
        {"---\nno end\n", 0, 0},
        {"---x\n---\n", 0, 0},
        {"----\n---\n", 0, 0},
        {"text\n---\n", 0, 0},
        {"---", 0, 0},
    };
    for (const Case &c : cases) {
        const auto split = MarkdownParser::splitFrontMatter(QString::fromUtf8(c.text));
        EXPECT_EQ(split.bodyOffset, c.offset) << c.text;
        EXPECT_EQ(split.linesBefore, c.lines) << c.text;
    }
}

TEST(MarkdownParser, ByteOrderMarkBeforeFrontMatterIsNoText)
{
    // The document keeps the mark it read (QString::fromUtf8 would drop it).
    const QString mark(QChar(0xFEFF));
    const auto split = MarkdownParser::splitFrontMatter(mark + QStringLiteral("---\na: 1\n---\nbody"));
    // The mark counts as one character of the offset: 1 + 4 + 5 + 4 = 14. It adds no line.
    EXPECT_EQ(split.bodyOffset, 14);
    EXPECT_EQ(split.linesBefore, 3);
    EXPECT_EQ(parse(mark + QStringLiteral("---\ntitle: x\n---\n# Head\n")).nodes,
              (MarkdownNodes{N::makeHeading(1, {text("Head")}, 4)}));
    // Without front matter the mark must not hide the "#" at the start of the line either.
    EXPECT_EQ(parse(mark + QStringLiteral("# Head\n")).nodes, (MarkdownNodes{N::makeHeading(1, {text("Head")}, 1)}));
}

namespace {

// Depth of the tree through content and list items; table cells are not followed. An empty list
// gives 0, a paragraph with one text node 2. Siblings compete through max and are not added up, so
// long but flat documents stay shallow.
int depthOf(const MarkdownNodes &nodes)
{
    int deepest = 0;
    for (const MarkdownNode &node : nodes) {
        int inner = depthOf(node.content);
        for (const MarkdownNodes &item : node.items)
            inner = std::max(inner, depthOf(item));
        deepest = std::max(deepest, 1 + inner);
    }
    return deepest;
}

} // namespace

TEST(MarkdownParser, HostileNestingKeepsTextWithoutDeepTree)
{
    // The first input nests 20000 quotes, the second 5000 emphasis runs, and the third puts those
    // runs inside an image's alternative text.
    const QString cases[] = {
        QString(20000, QLatin1Char('>')) + QStringLiteral(" deep"),
        QStringLiteral("*a ").repeated(5000) + QStringLiteral("deep") + QStringLiteral(" a*").repeated(5000),
        QStringLiteral("![") + QStringLiteral("*a ").repeated(5000) + QStringLiteral("deep")
            + QStringLiteral(" a*").repeated(5000) + QStringLiteral("](p.png)"),
    };
    for (const QString &markdown : cases) {
        const MarkdownAST ast = parse(markdown);
        // Far below the nesting of the input, so the parser has to flatten it. The next check
        // makes sure that the innermost word survives the flattening.
        EXPECT_LE(depthOf(ast.nodes), 110);
        EXPECT_TRUE(MarkdownNode::plainTextOfNodes(ast.nodes).contains(QStringLiteral("deep")));
    }
}
