/*
 * Builds, compares and flattens the nodes of the Markdown tree. The factories go through a few
 * shared helpers that set the kind and move the payload in, leaving the fields a kind does not use
 * at their defaults. Equality relies on that, since it compares the fields whatever the kind.
 * Plain text is gathered by recursion: a node asks for the text of its children, and lists and
 * tables join theirs with separators.
 */
#include "document/MarkdownAST.h"

#include "document/MathSpans.h"

#include <QHash>


namespace {

QString plainTextOfItem(const MarkdownNodes &item)
{
    return MarkdownNode::plainTextOfNodes(item);
}

// Cells are parted by " | ", with none at either end; a row without cells gives an empty string.
QString plainTextOfRow(const TableRow &row)
{
    QStringList cells;
    cells.reserve(qsizetype(row.size()));
    for (const TableCell &cell : row)
        cells << MarkdownNode::plainTextOfNodes(cell.content);
    return cells.join(QStringLiteral(" | "));
}

} // namespace

// Hashes the raw form that toRaw() gives, so equal alignments hash alike under the same seed.
size_t qHash(TableAlignment alignment, size_t seed) noexcept
{
    return qHash(toRaw(alignment), seed);
}

bool operator==(const TableCell &a, const TableCell &b)
{
    return a.alignment == b.alignment && a.content == b.content;
}

bool operator==(const MarkdownNode &a, const MarkdownNode &b)
{
    // The plain fields come first and && stops at the first difference, so the nested vectors,
    // whose comparison recurses through the whole subtree, are reached only when the rest agrees.
    return a.kind == b.kind && a.level == b.level && a.start == b.start && a.checked == b.checked
        && a.sourceLine == b.sourceLine && a.text == b.text && a.language == b.language
        && a.destination == b.destination && a.source == b.source && a.alt == b.alt && a.title == b.title
        && a.width == b.width && a.height == b.height && a.content == b.content && a.items == b.items
        && a.header == b.header && a.rows == b.rows;
}

bool MarkdownNode::isBlock() const
{
    // Rests on the order of the enum: the block kinds stand first and table is the last of them. A
    // new block kind must go before table, a new inline kind after it. html and taskListItem come
    // later and so are not blocks here, even where html holds a whole block.
    return kind <= Kind::table;
}

QString MarkdownNode::plainTextOfNodes(const MarkdownNodes &nodes)
{
    // Two paragraphs "a" and "b" give "ab"; separators come only from the list, table and break
    // cases of plainText().
    QString result;
    for (const MarkdownNode &node : nodes)
        result += node.plainText();
    return result;
}

QString MarkdownNode::plainText() const
{
    // There is no default case, so a compiler that checks enum switches can point out a new kind
    // that is not handled here.
    switch (kind) {
    case Kind::heading:
    case Kind::paragraph:
    case Kind::blockquote:
    case Kind::listItem:
    case Kind::emphasis:
    case Kind::strong:
    case Kind::strikethrough:
    case Kind::link:
    case Kind::taskListItem:
        return plainTextOfNodes(content);
    case Kind::text:
        return MathSpans::withoutMarks(text);
    case Kind::codeBlock:
    case Kind::code:
    case Kind::html:
        return text;
    case Kind::image:
        return alt;
    case Kind::unorderedList:
    case Kind::orderedList: {
        QStringList lines;
        lines.reserve(qsizetype(items.size()));
        // Each item starts a new line, without bullet, number or indentation, so a nested list's
        // items look like those of the outer one.
        for (const MarkdownNodes &item : items)
            lines << plainTextOfItem(item);
        return lines.join(QLatin1Char('\n'));
    }
    case Kind::thematicBreak:
        return QStringLiteral("---");
    case Kind::table: {
        QStringList lines;
        for (const TableRow &row : rows)
            lines << plainTextOfRow(row);
        // Header cells A and B over a row 1 and 2 give "A | B\n1 | 2". The line break after the
        // header stays even when there are no rows.
        return plainTextOfRow(header) + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
    }
    case Kind::lineBreak:
    case Kind::softBreak:
        return QStringLiteral("\n");
    }
    // Reached only when kind holds a value outside the enum.
    return {};
}

namespace {

// Fields not set here or by the calling factory must keep their defaults, or two nodes that mean
// the same would compare unequal.
MarkdownNode makeNode(MarkdownNode::Kind kind, std::optional<int> sourceLine = {})
{
    MarkdownNode node;
    node.kind = kind;
    node.sourceLine = sourceLine;
    return node;
}

MarkdownNode makeContainer(MarkdownNode::Kind kind, MarkdownNodes content, std::optional<int> sourceLine = {})
{
    MarkdownNode node = makeNode(kind, sourceLine);
    node.content = std::move(content);
    return node;
}

// Takes no source line, so text, code and html nodes carry none.
MarkdownNode makeLiteral(MarkdownNode::Kind kind, QString text)
{
    MarkdownNode node = makeNode(kind);
    node.text = std::move(text);
    return node;
}

} // namespace

// The level is stored as given; keeping it within 1 to 6 is up to the caller.
MarkdownNode MarkdownNode::makeHeading(int level, MarkdownNodes content, std::optional<int> sourceLine)
{
    MarkdownNode node = makeContainer(Kind::heading, std::move(content), sourceLine);
    node.level = level;
    return node;
}

MarkdownNode MarkdownNode::makeParagraph(MarkdownNodes content, std::optional<int> sourceLine)
{
    return makeContainer(Kind::paragraph, std::move(content), sourceLine);
}

// An absent language and an empty one are different values to operator==, so an indented block
// needs nullopt rather than an empty string.
MarkdownNode MarkdownNode::makeCodeBlock(std::optional<QString> language, QString code, std::optional<int> sourceLine)
{
    MarkdownNode node = makeNode(Kind::codeBlock, sourceLine);
    node.language = std::move(language);
    node.text = std::move(code);
    return node;
}

MarkdownNode MarkdownNode::makeBlockquote(MarkdownNodes blocks, std::optional<int> sourceLine)
{
    return makeContainer(Kind::blockquote, std::move(blocks), sourceLine);
}

MarkdownNode MarkdownNode::makeUnorderedList(std::vector<MarkdownNodes> items, std::optional<int> sourceLine)
{
    MarkdownNode node = makeNode(Kind::unorderedList, sourceLine);
    node.items = std::move(items);
    return node;
}

// Only the first number is kept. An item's own number follows from its position: with start 3, the
// second item is 4.
MarkdownNode MarkdownNode::makeOrderedList(std::vector<MarkdownNodes> items, int start, std::optional<int> sourceLine)
{
    MarkdownNode node = makeNode(Kind::orderedList, sourceLine);
    node.items = std::move(items);
    node.start = start;
    return node;
}

MarkdownNode MarkdownNode::makeListItem(MarkdownNodes blocks, std::optional<int> sourceLine)
{
    return makeContainer(Kind::listItem, std::move(blocks), sourceLine);
}

MarkdownNode MarkdownNode::makeThematicBreak(std::optional<int> sourceLine)
{
    return makeNode(Kind::thematicBreak, sourceLine);
}

// Header and rows are stored as they come, with no check that each row has as many cells as the
// header.
MarkdownNode MarkdownNode::makeTable(TableRow header, std::vector<TableRow> rows, std::optional<int> sourceLine)
{
    MarkdownNode node = makeNode(Kind::table, sourceLine);
    node.header = std::move(header);
    node.rows = std::move(rows);
    return node;
}

MarkdownNode MarkdownNode::makeText(QString text)
{
    return makeLiteral(Kind::text, std::move(text));
}

MarkdownNode MarkdownNode::makeEmphasis(MarkdownNodes content)
{
    return makeContainer(Kind::emphasis, std::move(content));
}

MarkdownNode MarkdownNode::makeStrong(MarkdownNodes content)
{
    return makeContainer(Kind::strong, std::move(content));
}

MarkdownNode MarkdownNode::makeStrikethrough(MarkdownNodes content)
{
    return makeContainer(Kind::strikethrough, std::move(content));
}

MarkdownNode MarkdownNode::makeCode(QString code)
{
    return makeLiteral(Kind::code, std::move(code));
}

MarkdownNode MarkdownNode::makeLink(QString destination, std::optional<QString> title, MarkdownNodes content)
{
    MarkdownNode node = makeContainer(Kind::link, std::move(content));
    node.destination = std::move(destination);
    node.title = std::move(title);
    return node;
}

// Width and height are independent of each other: either may be absent while the other is set.
MarkdownNode MarkdownNode::makeImage(QString source, QString alt, std::optional<QString> title,
                                     std::optional<int> width, std::optional<int> height)
{
    MarkdownNode node = makeNode(Kind::image);
    node.source = std::move(source);
    node.alt = std::move(alt);
    node.title = std::move(title);
    node.width = width;
    node.height = height;
    return node;
}

// The checked state lives only in this field; plainText() gives the content alone, so a ticked and
// an open item read the same there.
MarkdownNode MarkdownNode::makeTaskListItem(bool checked, MarkdownNodes content)
{
    MarkdownNode node = makeContainer(Kind::taskListItem, std::move(content));
    node.checked = checked;
    return node;
}

MarkdownNode MarkdownNode::makeHtml(QString html)
{
    return makeLiteral(Kind::html, std::move(html));
}

MarkdownNode MarkdownNode::makeLineBreak()
{
    return makeNode(Kind::lineBreak);
}

// Gives the same plain text as a hard line break, but the kinds differ, so the two never compare
// equal.
MarkdownNode MarkdownNode::makeSoftBreak()
{
    return makeNode(Kind::softBreak);
}
