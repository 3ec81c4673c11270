#include "document/MarkdownParser.h"

#include "document/CmarkParser.h"
#include "document/MathSpans.h"
#include "document/ParagraphPieces.h"

#include "platform/TextTrim.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

// Node types of the table and strikethrough extensions; the library exports
// them but its public headers do not declare them.
extern "C" {
extern cmark_node_type CMARK_NODE_TABLE;
extern cmark_node_type CMARK_NODE_TABLE_ROW;
extern cmark_node_type CMARK_NODE_TABLE_CELL;
extern cmark_node_type CMARK_NODE_STRIKETHROUGH;
}

namespace {

// "[^label]:" starts a footnote definition, never a link reference
// definition: cmark-gfm would read "[^1]: One." (a label and one word) as the
// address of every "[^1]" in the text, and the note would vanish from the
// page. A noncharacter between the "]" and the ":" keeps it from reading it
// so; every text taken from the tree drops it again.
constexpr QChar footnoteGuard(0xFDD6);

QString withFootnoteDefinitionsGuarded(QString text)
{
    // A noncharacter is no part of a real document; one written anyway must
    // not vanish with the guards.
    if (text.contains(footnoteGuard))
        text.replace(footnoteGuard, QChar(QChar::ReplacementCharacter));
    if (!text.contains(QLatin1String("[^")))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    qsizetype copied = 0;
    qsizetype at = 0;
    while ((at = text.indexOf(QLatin1String("[^"), at)) >= 0) {
        qsizetype close = at + 2;
        while (close < text.size()) {
            const QChar c = text.at(close);
            if (c == QLatin1Char(']') || c == QLatin1Char('[') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                break;
            ++close;
        }
        if (close > at + 2 && close + 1 < text.size() && text.at(close) == QLatin1Char(']')
            && text.at(close + 1) == QLatin1Char(':')) {
            out += QStringView(text).mid(copied, close + 1 - copied);
            out += footnoteGuard;
            copied = close + 1;
        }
        at = close;
    }
    out += QStringView(text).mid(copied);
    return out;
}

QString fromCmark(const char *text)
{
    QString result = QString::fromUtf8(text);
    if (result.contains(footnoteGuard))
        result.remove(footnoteGuard);
    return result;
}

QString literalOf(cmark_node *node)
{
    return fromCmark(cmark_node_get_literal(node));
}

std::optional<QString> nonEmpty(const char *text)
{
    if (!text || !*text)
        return std::nullopt;
    return fromCmark(text);
}

// Walks a subtree without recursion, so hostile nesting cannot exhaust the
// stack; `visit` is called on entering every node below `root`.
template <typename Visit>
void forEachDescendant(cmark_node *root, Visit visit)
{
    cmark_iter *iter = cmark_iter_new(root);
    for (cmark_event_type event = cmark_iter_next(iter); event != CMARK_EVENT_DONE; event = cmark_iter_next(iter)) {
        cmark_node *node = cmark_iter_get_node(iter);
        if (event == CMARK_EVENT_ENTER && node != root)
            visit(node);
    }
    cmark_iter_free(iter);
}

// The text content of a node: text nodes give their literal, every other
// node the texts of its children; code, HTML and breaks add nothing.
QString literalText(cmark_node *node)
{
    if (cmark_node_get_type(node) == CMARK_NODE_TEXT)
        return literalOf(node);
    QString result;
    forEachDescendant(node, [&](cmark_node *child) {
        if (cmark_node_get_type(child) == CMARK_NODE_TEXT)
            result += literalOf(child);
    });
    return result;
}

// Plain text of an image description.
QString altText(cmark_node *image)
{
    QString result;
    forEachDescendant(image, [&](cmark_node *child) {
        switch (cmark_node_get_type(child)) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_HTML_INLINE:
            result += literalOf(child);
            break;
        case CMARK_NODE_CODE:
            result += QLatin1Char('`') + literalOf(child) + QLatin1Char('`');
            break;
        case CMARK_NODE_SOFTBREAK:
            result += QLatin1Char(' ');
            break;
        case CMARK_NODE_LINEBREAK:
            result += QLatin1Char('\n');
            break;
        default:
            break;
        }
    });
    return result;
}

std::optional<int> parseSize(const QString &digits)
{
    bool ok = false;
    const int value = digits.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

TableAlignment alignmentOf(uint8_t code)
{
    switch (code) {
    case 'l': return TableAlignment::left;
    case 'c': return TableAlignment::center;
    case 'r': return TableAlignment::right;
    default: return TableAlignment::none;
    }
}

int childCount(cmark_node *node)
{
    int count = 0;
    for (cmark_node *child = cmark_node_first_child(node); child; child = cmark_node_next(child))
        ++count;
    return count;
}

// The lines of a text whose long paragraphs were cut into pieces (see
// ParagraphPieces): each cut put a blank line and a line break where a space
// was, so that cmark-gfm reads the pieces as paragraphs of their own.
struct PieceLines
{
    // The lines (of the cut text, 1-based, ascending) on which a piece that
    // continues the paragraph before it starts.
    QList<int> continuations;

    bool continues(int line) const { return std::binary_search(continuations.cbegin(), continuations.cend(), line); }
    // The line of the text as given.
    int original(int line) const
    {
        const auto after = std::upper_bound(continuations.cbegin(), continuations.cend(), line);
        return line - 2 * int(after - continuations.cbegin());
    }
};

// Walks cmark-gfm's finished tree once into MarkdownNode values. Made afresh
// for every parse.
class ASTConverter
{
public:
    ASTConverter(const MarkdownParser::Options &options, int lineOffset, cmark_syntax_extension *tasklist,
                 const QStringList &formulas, const PieceLines &pieces)
        : m_options(options), m_lineOffset(lineOffset), m_tasklist(tasklist), m_formulas(formulas), m_pieces(pieces)
    {
    }

    // `lines`, when given, receives the first and last line of the cmark-gfm
    // block behind each top-level node.
    MarkdownNodes convert(cmark_node *document, std::vector<MarkdownParser::BlockLines> *lines)
    {
        if (!lines)
            return convertBlocks(document);
        const NestingGuard guard(m_nesting);
        MarkdownNodes result;
        for (cmark_node *child = cmark_node_first_child(document); child; child = cmark_node_next(child)) {
            const std::size_t before = result.size();
            m_joinedPiece = false;
            appendBlock(child, result);
            const int first = cmark_node_get_start_line(child);
            const int last = cmark_node_get_end_line(child);
            if (result.size() > before)
                lines->push_back({first > 0 ? documentLine(first) : 0, last > 0 ? documentLine(last) : 0});
            else if (m_joinedPiece && !lines->empty() && last > 0)
                lines->back().last = documentLine(last);
        }
        return result;
    }

private:
    int documentLine(int line) const { return m_pieces.original(line) + m_lineOffset; }

    std::optional<int> sourceLine(cmark_node *node) const
    {
        const int line = cmark_node_get_start_line(node);
        if (line <= 0)
            return std::nullopt;
        return documentLine(line);
    }

    // A top-level paragraph that is a further piece of a long paragraph goes
    // into the piece before it, after the space the cut took.
    bool joinPiece(cmark_node *paragraph, MarkdownNodes &out)
    {
        if (m_pieces.continuations.isEmpty() || out.empty() || out.back().kind != MarkdownNodeKind::paragraph
            || cmark_node_get_type(cmark_node_parent(paragraph)) != CMARK_NODE_DOCUMENT
            || !m_pieces.continues(cmark_node_get_start_line(paragraph)))
            return false;
        MarkdownNodes content = convertInlines(paragraph);
        MarkdownNodes &joined = out.back().content;
        joined.push_back(MarkdownNode::makeText(QStringLiteral(" ")));
        std::move(content.begin(), content.end(), std::back_inserter(joined));
        m_joinedPiece = true;
        return true;
    }

    // Room in a paragraph's nodes for those of the pieces that continue it,
    // made once: growing the vector piece by piece would move its nodes again
    // and again (hundreds of pieces of thousands of nodes each).
    void reserveForPieces(cmark_node *paragraph, MarkdownNodes &content) const
    {
        if (m_pieces.continuations.isEmpty() || cmark_node_get_type(cmark_node_parent(paragraph)) != CMARK_NODE_DOCUMENT)
            return;
        std::size_t room = content.size();
        for (cmark_node *next = cmark_node_next(paragraph);
             next && cmark_node_get_type(next) == CMARK_NODE_PARAGRAPH
             && m_pieces.continues(cmark_node_get_start_line(next));
             next = cmark_node_next(next))
            room += std::size_t(childCount(next)) + 1;
        content.reserve(room);
    }

    // Containers nested deeper than this keep only their text, so that no
    // walk over the tree (here, in the renderer, in the exports) can run out
    // of stack on a document of thousands of nested quotes or emphases.
    static constexpr int maxNestingDepth = 100;

    struct NestingGuard
    {
        explicit NestingGuard(int &depth) : m_depth(depth) { ++m_depth; }
        ~NestingGuard() { --m_depth; }
        int &m_depth;
    };

    bool tooDeep(cmark_node *node) const
    {
        return m_nesting >= maxNestingDepth && cmark_node_first_child(node);
    }

    MarkdownNodes convertBlocks(cmark_node *parent)
    {
        const NestingGuard guard(m_nesting);
        MarkdownNodes result;
        result.reserve(size_t(childCount(parent)));
        for (cmark_node *child = cmark_node_first_child(parent); child; child = cmark_node_next(child)) {
            appendBlock(child, result);
        }
        return result;
    }

    MarkdownNodes convertInlines(cmark_node *parent)
    {
        const NestingGuard guard(m_nesting);
        MarkdownNodes result;
        result.reserve(size_t(childCount(parent)));
        for (cmark_node *child = cmark_node_first_child(parent); child; child = cmark_node_next(child))
            appendInline(child, result);
        return result;
    }

    // Appends the node that a block converts to, when it converts to one.
    void appendBlock(cmark_node *node, MarkdownNodes &out)
    {
        if (tooDeep(node)) {
            appendTextParagraph(node, out);
            return;
        }
        const cmark_node_type type = cmark_node_get_type(node);
        switch (type) {
        case CMARK_NODE_HEADING:
            out.push_back(MarkdownNode::makeHeading(std::clamp(cmark_node_get_heading_level(node), 1, 6),
                                                    convertInlines(node), sourceLine(node)));
            return;
        case CMARK_NODE_PARAGRAPH: {
            if (joinPiece(node, out))
                return;
            m_keepsSoftBreak = opensCallout(node);
            MarkdownNodes content = convertInlines(node);
            m_keepsSoftBreak = false;
            reserveForPieces(node, content);
            out.push_back(MarkdownNode::makeParagraph(std::move(content), sourceLine(node)));
            return;
        }
        case CMARK_NODE_CODE_BLOCK:
            out.push_back(MarkdownNode::makeCodeBlock(restoredNonEmpty(cmark_node_get_fence_info(node)), literal(node),
                                                      sourceLine(node)));
            return;
        case CMARK_NODE_BLOCK_QUOTE:
            out.push_back(MarkdownNode::makeBlockquote(convertBlocks(node), sourceLine(node)));
            return;
        case CMARK_NODE_LIST:
            out.push_back(convertList(node));
            return;
        case CMARK_NODE_THEMATIC_BREAK:
            out.push_back(MarkdownNode::makeThematicBreak(sourceLine(node)));
            return;
        case CMARK_NODE_HTML_BLOCK:
            out.push_back(MarkdownNode::makeHtml(literal(node)));
            return;
        default:
            break;
        }
        if (type == CMARK_NODE_TABLE)
            out.push_back(convertTable(node));
        else
            appendTextParagraph(node, out);
    }

    // The first paragraph of a block quote that starts with "[!type]": a
    // callout, whose title is the rest of its first line. That line's end is
    // kept as a soft break (a line feed in the page) so the title ends there;
    // every other soft break becomes a space.
    static bool opensCallout(cmark_node *paragraph)
    {
        cmark_node *parent = cmark_node_parent(paragraph);
        if (!parent || cmark_node_get_type(parent) != CMARK_NODE_BLOCK_QUOTE || cmark_node_first_child(parent) != paragraph)
            return false;
        QString lead;
        for (cmark_node *inl = cmark_node_first_child(paragraph);
             inl && cmark_node_get_type(inl) == CMARK_NODE_TEXT && lead.size() < 2; inl = cmark_node_next(inl))
            lead += literalOf(inl);
        return lead.startsWith(QLatin1String("[!"));
    }

    void appendTextParagraph(cmark_node *node, MarkdownNodes &out) const
    {
        QString text = MathSpans::restored(literalText(node), m_formulas);
        if (!text.isEmpty())
            out.push_back(MarkdownNode::makeParagraph({MarkdownNode::makeText(std::move(text))}, sourceLine(node)));
    }

    void appendInline(cmark_node *node, MarkdownNodes &out)
    {
        const cmark_node_type type = cmark_node_get_type(node);
        if (type == CMARK_NODE_IMAGE) {
            out.push_back(convertImage(node));
            return;
        }
        if (tooDeep(node)) {
            appendLiteralText(node, out);
            return;
        }
        switch (type) {
        case CMARK_NODE_TEXT:
            appendText(node, out);
            return;
        case CMARK_NODE_EMPH:
            out.push_back(MarkdownNode::makeEmphasis(convertInlines(node)));
            return;
        case CMARK_NODE_STRONG:
            out.push_back(MarkdownNode::makeStrong(convertInlines(node)));
            return;
        case CMARK_NODE_CODE:
            out.push_back(MarkdownNode::makeCode(literal(node)));
            return;
        case CMARK_NODE_LINK:
            out.push_back(MarkdownNode::makeLink(restored(cmark_node_get_url(node)),
                                                 restoredNonEmpty(cmark_node_get_title(node)), convertInlines(node)));
            return;
        case CMARK_NODE_SOFTBREAK:
            if (m_keepsSoftBreak) {
                m_keepsSoftBreak = false;
                out.push_back(MarkdownNode::makeSoftBreak());
                return;
            }
            out.push_back(MarkdownNode::makeText(QStringLiteral(" ")));
            return;
        case CMARK_NODE_LINEBREAK:
            out.push_back(MarkdownNode::makeLineBreak());
            return;
        case CMARK_NODE_HTML_INLINE:
            out.push_back(MarkdownNode::makeHtml(literal(node)));
            return;
        default:
            break;
        }
        if (type == CMARK_NODE_STRIKETHROUGH) {
            out.push_back(MarkdownNode::makeStrikethrough(convertInlines(node)));
            return;
        }
        appendLiteralText(node, out);
    }

    void appendLiteralText(cmark_node *node, MarkdownNodes &out) const
    {
        QString text = MathSpans::restored(literalText(node), m_formulas);
        if (!text.isEmpty())
            out.push_back(MarkdownNode::makeText(std::move(text)));
    }

    MarkdownNode convertList(cmark_node *list)
    {
        const std::optional<int> line = sourceLine(list);
        if (m_listDepth >= m_options.maxListDepth)
            return MarkdownNode::makeParagraph({MarkdownNode::makeText(QStringLiteral("[List too deeply nested]"))},
                                               line);
        ++m_listDepth;
        std::vector<MarkdownNodes> items;
        items.reserve(size_t(childCount(list)));
        for (cmark_node *item = cmark_node_first_child(list); item; item = cmark_node_next(item)) {
            if (cmark_node_get_type(item) != CMARK_NODE_ITEM)
                continue;
            if (m_tasklist && cmark_node_get_syntax_extension(item) == m_tasklist)
                items.push_back({convertTaskItem(item)});
            else
                items.push_back(convertBlocks(item));
        }
        --m_listDepth;
        if (cmark_node_get_list_type(list) == CMARK_ORDERED_LIST)
            return MarkdownNode::makeOrderedList(std::move(items), cmark_node_get_list_start(list), line);
        return MarkdownNode::makeUnorderedList(std::move(items), line);
    }

    // A task item's paragraphs run together; other blocks stay blocks.
    MarkdownNode convertTaskItem(cmark_node *item)
    {
        MarkdownNodes content;
        for (cmark_node *child = cmark_node_first_child(item); child; child = cmark_node_next(child)) {
            if (cmark_node_get_type(child) == CMARK_NODE_PARAGRAPH) {
                for (cmark_node *inl = cmark_node_first_child(child); inl; inl = cmark_node_next(inl))
                    appendInline(inl, content);
            } else {
                appendBlock(child, content);
            }
        }
        return MarkdownNode::makeTaskListItem(cmark_gfm_extensions_get_tasklist_item_checked(item),
                                              std::move(content));
    }

    MarkdownNode convertTable(cmark_node *table)
    {
        const uint16_t columns = cmark_gfm_extensions_get_table_columns(table);
        const uint8_t *alignments = cmark_gfm_extensions_get_table_alignments(table);
        auto rowOf = [&](cmark_node *row) {
            TableRow cells;
            size_t column = 0;
            for (cmark_node *cell = cmark_node_first_child(row); cell; cell = cmark_node_next(cell), ++column) {
                const TableAlignment alignment =
                    alignments && column < columns ? alignmentOf(alignments[column]) : TableAlignment::none;
                cells.push_back(TableCell{convertInlines(cell), alignment});
            }
            return cells;
        };
        TableRow header;
        std::vector<TableRow> rows;
        for (cmark_node *row = cmark_node_first_child(table); row; row = cmark_node_next(row)) {
            if (cmark_gfm_extensions_get_table_row_is_header(row))
                header = rowOf(row);
            else
                rows.push_back(rowOf(row));
        }
        return MarkdownNode::makeTable(std::move(header), std::move(rows), sourceLine(table));
    }

    // A size suffix " =WxH" only survives cmark-gfm when the address is
    // written in angle brackets, e.g. ![x](<photo.png =300x200>).
    MarkdownNode convertImage(cmark_node *node)
    {
        static const QRegularExpression sizeAtEnd(QStringLiteral(" =(\\d+)(?:x(\\d+))?\\s*$"));
        static const QRegularExpression sizeOnly(QStringLiteral(" =(\\d+)(?:x(\\d+))?"));
        QString source = restored(cmark_node_get_url(node));
        std::optional<int> width;
        std::optional<int> height;
        const QRegularExpressionMatch match = sizeAtEnd.match(source);
        if (match.hasMatch()) {
            const QRegularExpressionMatch size = sizeOnly.match(match.captured(0));
            if (size.hasMatch()) {
                width = parseSize(size.captured(1));
                if (size.hasCaptured(2))
                    height = parseSize(size.captured(2));
            }
            source = trimSpacesAndTabs(source.left(match.capturedStart(0)));
        }
        return MarkdownNode::makeImage(std::move(source), MathSpans::restored(altText(node), m_formulas),
                                       restoredNonEmpty(cmark_node_get_title(node)), width, height);
    }

    // Text of cmark-gfm that is not a text node's: formulas as written.
    QString literal(cmark_node *node) const
    {
        return MathSpans::restored(literalOf(node), m_formulas);
    }

    QString restored(const char *text) const
    {
        return MathSpans::restored(fromCmark(text), m_formulas);
    }

    std::optional<QString> restoredNonEmpty(const char *text) const
    {
        std::optional<QString> value = nonEmpty(text);
        if (value)
            *value = MathSpans::restored(*value, m_formulas);
        return value;
    }

    // A text node's text: formulas marked as such. A text that starts on a
    // further line of a display formula takes the line break before it along.
    void appendText(cmark_node *node, MarkdownNodes &out) const
    {
        const QString text = literalOf(node);
        if (m_formulas.isEmpty() || !MathSpans::holdsTokens(text)) {
            out.emplace_back().text = text;
            return;
        }
        bool startsWithFiller = false;
        QString marked = MathSpans::marked(text, m_formulas, &startsWithFiller);
        if (startsWithFiller && !out.empty()) {
            const MarkdownNode &last = out.back();
            if (last.kind == MarkdownNodeKind::softBreak || last.kind == MarkdownNodeKind::lineBreak
                || (last.kind == MarkdownNodeKind::text && last.text == QLatin1String(" ")))
                out.pop_back();
        }
        if (!marked.isEmpty())
            out.emplace_back().text = std::move(marked);
    }

    const MarkdownParser::Options &m_options;
    const int m_lineOffset;
    cmark_syntax_extension *const m_tasklist;
    const QStringList &m_formulas;
    const PieceLines &m_pieces;
    bool m_joinedPiece = false; // the last top-level block went into the paragraph before it
    int m_listDepth = 0;
    int m_nesting = 0;
    bool m_keepsSoftBreak = false; // while converting a callout's first paragraph
};

// A front-matter delimiter line: the marker, then at most trailing blanks
// (a carriage return of a CRLF file included).
bool isDelimiterLine(QStringView line, QLatin1String marker)
{
    if (!line.startsWith(marker))
        return false;
    for (QChar c : line.mid(marker.size())) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\r'))
            return false;
    }
    return true;
}

// Cuts the long paragraphs of `text` into pieces (see ParagraphPieces) and
// says where the pieces went.
PieceLines cutLongParagraphs(QString &text, const MarkdownParser::Options &options)
{
    PieceLines pieces;
    if (!options.parseLongParagraphsInPieces)
        return pieces;
    // The lines too long to parse whole, 1-based, with where they start.
    struct LongLine
    {
        int line;
        qsizetype start;
        qsizetype end;
    };
    QList<LongLine> longLines;
    int line = 1;
    for (qsizetype start = 0; start <= text.size(); ++line) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        if (end - start > ParagraphPieces::longestWholeLine)
            longLines.append({line, start, end});
        start = end + 1;
    }
    if (longLines.isEmpty())
        return pieces;

    // Which of them lie in a paragraph at the top level: the structure of
    // blocks comes from the starts of lines, so a parse of the text with
    // those lines cut short tells, at once. A paragraph in a quote or a list
    // item is left whole: its pieces would need the container's marks.
    QString shortened;
    shortened.reserve(text.size() - longLines.size() * ParagraphPieces::longestWholeLine);
    qsizetype copied = 0;
    for (const LongLine &longLine : std::as_const(longLines)) {
        qsizetype keep = 256;
        if (text.at(longLine.start + keep - 1).isHighSurrogate())
            ++keep;
        shortened += QStringView(text).mid(copied, longLine.start + keep - copied);
        copied = longLine.end;
    }
    shortened += QStringView(text).mid(copied);
    const QByteArray utf8 = shortened.toUtf8();
    shortened.clear();
    cmark_parser *parser = newCmarkParser(options, nullptr);
    cmark_parser_feed(parser, utf8.constData(), size_t(utf8.size()));
    cmark_node *document = cmark_parser_finish(parser);
    QList<std::pair<int, int>> paragraphs;
    for (cmark_node *child = cmark_node_first_child(document); child; child = cmark_node_next(child)) {
        if (cmark_node_get_type(child) == CMARK_NODE_PARAGRAPH)
            paragraphs.append({cmark_node_get_start_line(child), cmark_node_get_end_line(child)});
    }
    cmark_node_free(document);
    cmark_parser_free(parser);

    QString cut;
    copied = 0;
    int added = 0;
    for (const LongLine &longLine : std::as_const(longLines)) {
        const bool inParagraph = std::any_of(paragraphs.cbegin(), paragraphs.cend(), [&](const auto &paragraph) {
            return paragraph.first <= longLine.line && longLine.line <= paragraph.second;
        });
        // The next line is not a table's delimiter row: a piece followed by
        // one would become the table's header.
        const QStringView next = QStringView(text).mid(longLine.end + 1);
        const QStringView nextLine = next.left(next.indexOf(QLatin1Char('\n')));
        if (!inParagraph || nextLine.contains(QLatin1Char('|')))
            continue;
        const QList<qsizetype> cuts = ParagraphPieces::cutsInLine(
            QStringView(text).mid(longLine.start, longLine.end - longLine.start));
        if (cuts.isEmpty())
            continue;
        if (cut.isEmpty())
            cut.reserve(text.size() + 2 * 1024);
        for (const qsizetype at : cuts) {
            cut += QStringView(text).mid(copied, longLine.start + at - copied);
            cut += QLatin1String("\n\n");
            copied = longLine.start + at + 1;
            added += 2;
            pieces.continuations.append(longLine.line + added);
        }
    }
    if (pieces.continuations.isEmpty())
        return pieces;
    cut += QStringView(text).mid(copied);
    text = std::move(cut);
    return pieces;
}

} // namespace

MarkdownParser::FrontMatterSplit MarkdownParser::splitFrontMatter(const QString &text)
{
    // A byte-order mark read from the file is no part of the text: the front
    // matter still opens the first line behind it.
    const qsizetype markLength = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    if (lineEnd < 0
        || !isDelimiterLine(QStringView(text).mid(markLength, lineEnd - markLength), QLatin1String("---")))
        return {};
    int lines = 1;
    qsizetype lineStart = lineEnd + 1;
    while (lineStart <= text.size()) {
        lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
        const qsizetype end = lineEnd < 0 ? text.size() : lineEnd;
        const QStringView line = QStringView(text).mid(lineStart, end - lineStart);
        if (isDelimiterLine(line, QLatin1String("---")) || isDelimiterLine(line, QLatin1String("..."))) {
            if (lineEnd < 0)
                return {text.size(), lines};
            return {lineEnd + 1, lines + 1};
        }
        if (lineEnd < 0)
            break;
        ++lines;
        lineStart = lineEnd + 1;
    }
    return {};
}

MarkdownAST MarkdownParser::parse(const QString &text) const
{
    const FrontMatterSplit split = splitFrontMatter(text);
    return parseBody(QStringView(text).mid(split.bodyOffset), split.linesBefore, nullptr);
}

MarkdownParser::ParsedBlocks MarkdownParser::parseBlocks(QStringView text, int lineOffset) const
{
    ParsedBlocks parsed;
    parsed.ast = parseBody(text, lineOffset, &parsed.lines);
    return parsed;
}

MarkdownAST MarkdownParser::parseBody(QStringView body, int lineOffset, std::vector<BlockLines> *lines) const
{
    // Formulas are taken out before cmark-gfm reads the text, so that it
    // cannot read their TeX as Markdown.
    const MathSpans::Hidden hidden = MathSpans::hide(body.toString());
    QString guarded = withFootnoteDefinitionsGuarded(hidden.text);
    const PieceLines pieces = cutLongParagraphs(guarded, m_options);
    const QByteArray utf8 = guarded.toUtf8();
    guarded.clear();

    cmark_syntax_extension *tasklist = nullptr;
    cmark_parser *parser = newCmarkParser(m_options, &tasklist);
    cmark_parser_feed(parser, utf8.constData(), size_t(utf8.size()));
    cmark_node *document = cmark_parser_finish(parser);

    MarkdownAST ast;
    ast.nodes = ASTConverter(m_options, lineOffset, tasklist, hidden.sources, pieces).convert(document, lines);

    cmark_node_free(document);
    cmark_parser_free(parser);
    return ast;
}
