#pragma once

#include "platform/RawValueTable.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The program's own syntax tree of a Markdown document. The parser builds it
// once from cmark-gfm's tree; every producer (HTML renderer, export analysis,
// DOCX, presentation) walks only this tree. A built tree is never changed, so
// any number of readers may walk it on any thread.
//
// A node is one flat struct: `kind` says which of the payload fields mean
// something, the others stay empty. Walk with a switch over `kind`.

enum class MarkdownNodeKind : std::uint8_t {
    // blocks (carry sourceLine)
    heading,
    paragraph,
    codeBlock,
    blockquote,
    unorderedList,
    orderedList,
    listItem,       // never produced by the parser; consumers still handle it
    thematicBreak,
    table,
    // inlines
    text,
    emphasis,
    strong,
    strikethrough,
    code,
    link,
    image,
    // list item of a task list
    taskListItem,
    // block or inline
    html,
    lineBreak,
    softBreak,      // the parser makes a soft break text " ", except at the end of a callout's title line
};

enum class TableAlignment : std::uint8_t { left, center, right, none };

// toRaw(alignment), fromRaw<TableAlignment>(text): any other text gives none.
template <>
struct RawValues<TableAlignment>
{
    static constexpr std::array<std::pair<TableAlignment, const char *>, 4> table{{
        {TableAlignment::left, "left"},
        {TableAlignment::center, "center"},
        {TableAlignment::right, "right"},
        {TableAlignment::none, "none"},
    }};
};

size_t qHash(TableAlignment alignment, size_t seed = 0) noexcept;

struct MarkdownNode;
using MarkdownNodes = std::vector<MarkdownNode>;

struct TableCell
{
    MarkdownNodes content;   // inline nodes
    TableAlignment alignment = TableAlignment::none;

    friend bool operator==(const TableCell &a, const TableCell &b);
};

using TableRow = std::vector<TableCell>;

struct MarkdownNode
{
    using Kind = MarkdownNodeKind;

    Kind kind = Kind::text;

    // heading: 1...6
    int level = 0;
    // orderedList: number of the first item as written
    int start = 0;
    // taskListItem
    bool checked = false;

    // 1-based line where the block starts in the document as the editor shows
    // it (front matter included). Only the nine block kinds carry it.
    std::optional<int> sourceLine;

    // text, code, html: the text; codeBlock: the code (each line ends in "\n").
    // In a text node a formula stands as written, dollar signs included,
    // between MathSpans::open and MathSpans::close (plainText() drops those).
    QString text;
    // codeBlock: fence info string; absent for indented blocks, never empty
    std::optional<QString> language;

    // link: target as written (empty when none)
    QString destination;
    // image: address with any " =WxH" size suffix removed
    QString source;
    // image: description as plain text
    QString alt;
    // link, image: absent when none or empty
    std::optional<QString> title;
    // image: from the size suffix
    std::optional<int> width;
    std::optional<int> height;

    // heading, paragraph, link, emphasis, strong, strikethrough, taskListItem:
    // inline nodes; blockquote, listItem: block nodes
    MarkdownNodes content;

    // unorderedList, orderedList: one entry per item, each the item's block
    // nodes, or exactly one taskListItem node for a task item
    std::vector<MarkdownNodes> items;

    // table
    TableRow header;
    std::vector<TableRow> rows;

    bool isBlock() const;

    // Plain text of this node (headings ids, content analysis).
    QString plainText() const;
    // Plain texts of the nodes run together, nothing between them.
    static QString plainTextOfNodes(const MarkdownNodes &nodes);

    // Constructors of each kind, in the fields' order.
    static MarkdownNode makeHeading(int level, MarkdownNodes content, std::optional<int> sourceLine = {});
    static MarkdownNode makeParagraph(MarkdownNodes content, std::optional<int> sourceLine = {});
    static MarkdownNode makeCodeBlock(std::optional<QString> language, QString code,
                                      std::optional<int> sourceLine = {});
    static MarkdownNode makeBlockquote(MarkdownNodes blocks, std::optional<int> sourceLine = {});
    static MarkdownNode makeUnorderedList(std::vector<MarkdownNodes> items, std::optional<int> sourceLine = {});
    static MarkdownNode makeOrderedList(std::vector<MarkdownNodes> items, int start,
                                        std::optional<int> sourceLine = {});
    static MarkdownNode makeListItem(MarkdownNodes blocks, std::optional<int> sourceLine = {});
    static MarkdownNode makeThematicBreak(std::optional<int> sourceLine = {});
    static MarkdownNode makeTable(TableRow header, std::vector<TableRow> rows, std::optional<int> sourceLine = {});
    static MarkdownNode makeText(QString text);
    static MarkdownNode makeEmphasis(MarkdownNodes content);
    static MarkdownNode makeStrong(MarkdownNodes content);
    static MarkdownNode makeStrikethrough(MarkdownNodes content);
    static MarkdownNode makeCode(QString code);
    static MarkdownNode makeLink(QString destination, std::optional<QString> title, MarkdownNodes content);
    static MarkdownNode makeImage(QString source, QString alt, std::optional<QString> title = {},
                                  std::optional<int> width = {}, std::optional<int> height = {});
    static MarkdownNode makeTaskListItem(bool checked, MarkdownNodes content);
    static MarkdownNode makeHtml(QString html);
    static MarkdownNode makeLineBreak();
    static MarkdownNode makeSoftBreak();

    // Structural, field by field; sourceLine takes part.
    friend bool operator==(const MarkdownNode &a, const MarkdownNode &b);
};

struct MarkdownAST
{
    MarkdownNodes nodes;   // top-level blocks in source order

    friend bool operator==(const MarkdownAST &a, const MarkdownAST &b) { return a.nodes == b.nodes; }
};
