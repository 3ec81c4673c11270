#include "document/InlineHtmlComment.h"

#include "document/MarkdownBlockMap.h"
#include "document/MarkdownParser.h"

#include <QStringList>

#include <algorithm>

namespace {

using Kind = MarkdownBlockMap::Kind;

const QString opening = QStringLiteral("<!--");
const QString ending = QStringLiteral("-->");

// A character that means nothing to the parser and that no note holds: put
// at the caret, the node of the parse that holds it is what the caret
// stands in, however the parser paired the code spans, tags and comments
// around it.
constexpr QChar probe(0xFDD7);

void collectComments(const MarkdownNodes &nodes, QStringList &comments)
{
    for (const MarkdownNode &node : nodes) {
        if (node.kind == MarkdownNode::Kind::html && node.text.contains(opening))
            comments << node.text;
        collectComments(node.content, comments);
        for (const MarkdownNodes &item : node.items)
            collectComments(item, comments);
        for (const TableCell &cell : node.header)
            collectComments(cell.content, comments);
        for (const TableRow &row : node.rows) {
            for (const TableCell &cell : row)
                collectComments(cell.content, comments);
        }
    }
}

QStringList commentsOf(const MarkdownParser &parser, QStringView text)
{
    return InlineHtmlComment::commentsIn(parser.parseBlocks(text, 0).ast.nodes);
}

} // namespace

namespace InlineHtmlComment {

QStringList commentsIn(const MarkdownNodes &nodes)
{
    QStringList comments;
    collectComments(nodes, comments);
    return comments;
}

std::optional<TextRange> around(const QString &text, int at)
{
    if (at <= 0 || at >= text.size())
        return std::nullopt;
    return around(MarkdownBlockMap::around(text, {at, 0}), text, at);
}

std::optional<TextRange> around(const MarkdownBlockMap &map, const QString &text, int at)
{
    if (at <= map.bodyStart() || at >= text.size())
        return std::nullopt;
    const std::vector<int> path = map.blocksAt(map.lineOf(at));
    if (path.empty())
        return std::nullopt;
    // Only the words of these blocks are read for comments.
    const MarkdownBlockMap::Block &leaf = map.blocks()[path.back()];
    if (leaf.kind != Kind::paragraph && leaf.kind != Kind::heading && leaf.kind != Kind::table)
        return std::nullopt;
    const int leafStart = map.lineStart(leaf.firstLine);
    const int leafEnd = map.lineEnd(leaf.lastLine);

    // A comment holds no "--": the nearest "<!--" before the caret and the
    // nearest "-->" after it are the only ones that may be its ends. A caret
    // inside either of them is inside the comment too.
    const QStringView words = QStringView(text).mid(leafStart, std::min(at + 3, leafEnd) - leafStart);
    const qsizetype before = words.lastIndexOf(opening, at - 1 - leafStart);
    if (before < 0)
        return std::nullopt;
    const int open = leafStart + int(before);
    const int searchFrom = std::max(at - 2, open + int(opening.size()));
    const qsizetype after = QStringView(text).mid(searchFrom, leafEnd - searchFrom).indexOf(ending);
    if (after < 0)
        return std::nullopt;
    const int close = searchFrom + int(after);

    // The parser has the last word, from the block the caret's lines stand
    // in at the top (a comment may run over lines of a quote or an item).
    const MarkdownBlockMap::Block &top = map.blocks()[path.front()];
    const int from = map.lineStart(top.firstLine);
    const int to = map.lineEnd(top.lastLine);
    const int probeAt = std::clamp(at, open + int(opening.size()), close);
    QString probed = text.mid(from, to - from);
    probed.insert(probeAt - from, probe);
    const MarkdownParser parser;
    const QStringList probedComments = commentsOf(parser, probed);
    const auto holding = std::find_if(probedComments.begin(), probedComments.end(),
                                      [](const QString &comment) { return comment.contains(probe); });
    if (holding == probedComments.end())
        return std::nullopt;
    // The probe itself may have made a comment of what was none (it can
    // break a run of backticks): the note without it must hold the same.
    if (!commentsOf(parser, QStringView(text).mid(from, to - from)).contains(QString(*holding).remove(probe)))
        return std::nullopt;
    return TextRange{open, close + int(ending.size()) - open};
}

} // namespace InlineHtmlComment
