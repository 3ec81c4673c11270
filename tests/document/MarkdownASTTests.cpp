/*
 * Builds small trees with the node factories and checks the plain text they flatten to, then
 * checks that each table alignment survives the trip to its stored string and back. The two
 * helpers turn UTF-8 literals into text nodes and unaligned cells, so a whole tree fits in one row
 * of a case table.
 */
#include "document/MarkdownAST.h"

#include <gtest/gtest.h>

using N = MarkdownNode;

namespace {

N text(const char *t)
{
    return N::makeText(QString::fromUtf8(t));
}

TableCell cell(const char *t)
{
    return TableCell{{text(t)}, TableAlignment::none};
}

} // namespace

TEST(MarkdownAST, PlainTextByKind)
{
    struct Case
    {
        const char *name;
        MarkdownNodes nodes;
        const char *expected;
    };
    // Separators are the point of most rows: list items are parted by a line feed with none at the
    // end, while a table's header keeps its line feed even with no rows, giving "a | b\n".
    // Paragraphs side by side get nothing between them.
    const Case cases[] = {
        {"headingRunsTogether", {N::makeHeading(1, {text("a"), N::makeEmphasis({text("b")}), text("c")})}, "abc"},
        {"listItemsByLineFeed",
         {N::makeUnorderedList({{N::makeParagraph({text("one")})}, {N::makeParagraph({text("two")})}})},
         "one\ntwo"},
        {"table",
         {N::makeTable({cell("a"), cell("b")}, {{cell("1"), cell("2")}})},
         "a | b\n1 | 2"},
        {"tableWithoutRows", {N::makeTable({cell("a"), cell("b")}, {})}, "a | b\n"},
        {"imageGivesAlt", {N::makeImage(QStringLiteral("p.png"), QStringLiteral("alt"))}, "alt"},
        {"linkGivesContent", {N::makeLink(QStringLiteral("https://x"), std::nullopt, {text("site")})}, "site"},
        {"paragraphsRunTogether", {N::makeParagraph({text("a")}), N::makeParagraph({text("b")})}, "ab"},
        {"breaks", {N::makeThematicBreak(), N::makeLineBreak(), N::makeSoftBreak()}, "---\n\n"},
        {"codeBlockAndHtml",
         {N::makeCodeBlock(QStringLiteral("c"), QStringLiteral("x\n")), N::makeHtml(QStringLiteral("<b>"))},
         "x\n<b>"},
        {"taskItem", {N::makeTaskListItem(true, {text("done")})}, "done"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(N::plainTextOfNodes(c.nodes), QString::fromUtf8(c.expected)) << c.name;
}

TEST(MarkdownAST, AlignmentRawValues)
{
    for (TableAlignment alignment :
         {TableAlignment::left, TableAlignment::center, TableAlignment::right, TableAlignment::none})
        EXPECT_EQ(fromRaw<TableAlignment>(toRaw(alignment)), alignment);
    EXPECT_EQ(fromRaw<TableAlignment>(u"center"), TableAlignment::center);
    // Matching is exact: another case, a trailing space or an empty string gives no value, not a
    // fallback to `none`.
    for (const char *bad : {"", "Center", "middle", "none "})
        EXPECT_FALSE(fromRaw<TableAlignment>(QString::fromLatin1(bad)).has_value()) << bad;
}
