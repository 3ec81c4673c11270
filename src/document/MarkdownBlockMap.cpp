#include "document/MarkdownBlockMap.h"

#include "document/CmarkParser.h"
#include "document/MarkdownParser.h"

#include "platform/TextTrim.h"

#include <QByteArray>
#include <QStringEncoder>

#include <cmark-gfm-extension_api.h>

#include <algorithm>

// The table extension's node type; the library exports it but its public
// headers do not declare it.
extern "C" {
extern cmark_node_type CMARK_NODE_TABLE;
}

namespace {

// The text after the place is parsed this far at first: enough for nearly
// every block to end in it, little next to a large note; then this far, then
// to its end.
constexpr qsizetype firstLookAhead = 16 * 1024;
constexpr qsizetype secondLookAhead = 512 * 1024;
// The text goes to the parser in pieces of about this many characters.
constexpr int feedPiece = 32 * 1024;

MarkdownBlockMap::Kind kindOf(cmark_node *node)
{
    using Kind = MarkdownBlockMap::Kind;
    const cmark_node_type type = cmark_node_get_type(node);
    switch (type) {
    case CMARK_NODE_BLOCK_QUOTE: return Kind::quote;
    case CMARK_NODE_LIST: return Kind::list;
    case CMARK_NODE_ITEM: return Kind::item;
    case CMARK_NODE_CODE_BLOCK: return Kind::code;
    case CMARK_NODE_HTML_BLOCK: return Kind::html;
    case CMARK_NODE_PARAGRAPH: return Kind::paragraph;
    case CMARK_NODE_HEADING: return Kind::heading;
    case CMARK_NODE_THEMATIC_BREAK: return Kind::thematicBreak;
    default: return type == CMARK_NODE_TABLE ? Kind::table : Kind::other;
    }
}

bool holdsBlocks(MarkdownBlockMap::Kind kind)
{
    using Kind = MarkdownBlockMap::Kind;
    return kind == Kind::quote || kind == Kind::list || kind == Kind::item;
}

// "[^label]:" would be read as a link reference definition, which leaves no
// block at all; the preview keeps it a paragraph (its footnotes). A "}" in
// place of the "]" does the same without moving a column.
void guardFootnoteDefinitions(QByteArray &utf8)
{
    qsizetype at = 0;
    while ((at = utf8.indexOf("[^", at)) >= 0) {
        qsizetype close = at + 2;
        while (close < utf8.size() && !QByteArrayView("[]\n\r").contains(utf8.at(close)))
            ++close;
        if (close > at + 2 && close + 1 < utf8.size() && utf8.at(close) == ']' && utf8.at(close + 1) == ':')
            utf8[close] = '}';
        at = close;
    }
}

// Read before the text: a paragraph, then a blank line.
constexpr char leadIn[] = "x\n\n";
constexpr int leadInLines = 2;

// The hook of the parse's own extension: the first line that opens no block
// of the standard ones shows the tree, whose root it keeps.
cmark_node *takeRoot(cmark_syntax_extension *extension, int, cmark_parser *, cmark_node *container, unsigned char *, int)
{
    if (!cmark_syntax_extension_get_private(extension)) {
        cmark_node *root = container;
        while (cmark_node_parent(root))
            root = cmark_node_parent(root);
        cmark_syntax_extension_set_private(extension, root, nullptr);
    }
    return nullptr;
}

// A parse of blocks only. cmark-gfm reads the blocks line by line as it is
// fed and the inline text of every paragraph, heading and table cell only
// when the parse is finished, the most of its work by far (nodes for every
// word and mark). The blocks are read from the tree as the lines left it,
// without finishing: a hook of an extension of its own, called on the first
// line, gives the tree's root. That line is a paragraph and a blank line
// before the text, which then starts as a text starts.
class BlockParse
{
public:
    BlockParse()
    {
        MarkdownParser::Options options;
        options.enableSmartOpts = false;
        m_parser = newCmarkParser(options, nullptr);
        m_rootFinder = cmark_syntax_extension_new("tallowpress-block-map");
        cmark_syntax_extension_set_open_block_func(m_rootFinder, &takeRoot);
        cmark_parser_attach_syntax_extension(m_parser, m_rootFinder);
        feed(leadIn, sizeof(leadIn) - 1);
        m_document = static_cast<cmark_node *>(cmark_syntax_extension_get_private(m_rootFinder));
        // The blank line has ended the lead-in paragraph: it goes.
        if (cmark_node *paragraph = m_document ? cmark_node_first_child(m_document) : nullptr)
            cmark_node_free(paragraph);
    }
    ~BlockParse()
    {
        // The parser frees the tree it did not hand out.
        cmark_parser_free(m_parser);
        cmark_syntax_extension_free(cmark_get_default_mem_allocator(), m_rootFinder);
    }
    BlockParse(const BlockParse &) = delete;
    BlockParse &operator=(const BlockParse &) = delete;

    void feed(const char *utf8, std::size_t size) { cmark_parser_feed(m_parser, utf8, size); }
    cmark_node *document() const { return m_document; }
    // The number of the last line read, as the tree's lines are numbered
    // (from 1, the lead-in's lines first).
    int lastLineNumber() const { return cmark_parser_get_line_number(m_parser); }

    // Lets go of the top-level blocks the parser has ended: all but the
    // last. Once a line is read the parser holds none of them: it reads the
    // next line into the blocks still open, the last block at the top level
    // and the last ones in it, and adds new blocks after them; a block it
    // has ended is never read or changed again (the link reference
    // definitions of a paragraph are copied out when it ends it).
    void dropEndedBlocks()
    {
        while (m_document && cmark_node_first_child(m_document) != cmark_node_last_child(m_document))
            cmark_node_free(cmark_node_first_child(m_document));
    }

private:
    cmark_parser *m_parser = nullptr;
    cmark_syntax_extension *m_rootFinder = nullptr;
    cmark_node *m_document = nullptr;
};

// Whether a line is all a heading of no text: one to six "#" between blanks
// (no quote or item marker before them).
bool isEmptyHeadingLine(QStringView line)
{
    const QStringView marks = trimmedBy(line, [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r');
    });
    return !marks.isEmpty() && marks.size() <= 6
           && std::all_of(marks.begin(), marks.end(), [](QChar c) { return c == QLatin1Char('#'); });
}

// Whether `node` comes last in every block holding it.
bool isLast(cmark_node *node, cmark_node *document)
{
    for (; node && node != document; node = cmark_node_parent(node)) {
        if (cmark_node_next(node))
            return false;
    }
    return true;
}

// The lines of code in a code block's text: each ends with a line break.
struct CodeLines
{
    int count = 0;
    // The last one that is not blank, from 0; -1 when none is.
    int lastWithText = -1;
};

CodeLines codeLinesOf(const char *literal)
{
    CodeLines lines;
    bool text = false;
    for (const char *c = literal; c && *c; ++c) {
        if (*c == '\n' || (*c == '\r' && c[1] != '\n')) {
            if (text)
                lines.lastWithText = lines.count;
            ++lines.count;
            text = false;
        } else if (*c != ' ' && *c != '\t' && *c != '\r') {
            text = true;
        }
    }
    if (text)
        lines.lastWithText = lines.count++;
    return lines;
}

} // namespace

MarkdownBlockMap MarkdownBlockMap::around(const QString &text, TextRange span)
{
    MarkdownBlockMap map;
    map.m_text = text;
    const MarkdownParser::FrontMatterSplit split = MarkdownParser::splitFrontMatter(text);
    int body = int(split.bodyOffset);
    // The parser leaves out a byte-order mark that opens the text.
    if (body < text.size() && text.at(body) == QChar(0xFEFF))
        ++body;
    const TextRange place = span.clampedTo(int(text.size()));
    const int last = std::max(body, place.end());
    const int placeLine = std::max(body, int(text.lastIndexOf(QLatin1Char('\n'), std::max(0, place.location - 1))) + 1);
    const auto cutAfter = [&](qsizetype lookAhead) {
        if (last + lookAhead >= text.size())
            return int(text.size());
        const qsizetype feed = text.indexOf(QLatin1Char('\n'), last + lookAhead);
        return feed < 0 ? int(text.size()) : int(feed);
    };
    map.m_lineStarts = {body};
    for (const qsizetype lookAhead : {firstLookAhead, secondLookAhead, qsizetype(text.size())}) {
        const int cut = cutAfter(lookAhead);
        map.parse(place.location > 0 ? placeLine : body, cut);
        if (cut == text.size() || map.settledThrough(map.lineOf(last)))
            break;
    }
    return map;
}

bool MarkdownBlockMap::settledThrough(int line) const
{
    int holding = -1;
    for (int at = 0; at < int(m_blocks.size()); at = m_blocks[at].end) {
        const Block &block = m_blocks[at];
        if (block.firstLine > std::max(line, holding))
            return true;
        if (block.firstLine <= line)
            holding = std::max(holding, block.lastLine);
    }
    return false;
}

void MarkdownBlockMap::parse(int keepFrom, int regionEnd)
{
    const int body = m_lineStarts.front();
    const QStringView region = m_text.mid(body, regionEnd - body);
    m_lineStarts.resize(1);
    m_blocks.clear();
    if (!region.contains(QLatin1Char('\r'))) {
        m_lineStarts.reserve(std::size_t(region.count(QLatin1Char('\n'))) + 2);
        for (qsizetype feed = region.indexOf(QLatin1Char('\n')); feed >= 0;
             feed = region.indexOf(QLatin1Char('\n'), feed + 1))
            m_lineStarts.push_back(body + int(feed) + 1);
    } else {
        for (qsizetype i = 0; i < region.size(); ++i) {
            const QChar c = region.at(i);
            if (c == QLatin1Char('\r') && i + 1 < region.size() && region.at(i + 1) == QLatin1Char('\n'))
                ++i;
            else if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
                continue;
            m_lineStarts.push_back(body + int(i) + 1);
        }
    }
    m_lineStarts.push_back(regionEnd);

    BlockParse parse;
    // The text goes to the parser a piece of whole lines at a time, so that
    // no copy of the whole text is made; before the place, the top-level
    // blocks the parser has ended are let go of as it goes: they cannot hold
    // the place, and a tree of the whole text would cost far more in memory
    // than reading it does.
    const int keep = std::clamp(keepFrom, body, regionEnd);
    bool endsLine = true;
    QStringEncoder encoder(QStringEncoder::Utf8);
    QByteArray utf8;
    const auto feed = [&](int from, int to, bool letGo) {
        while (from < to) {
            int end = std::min(to, from + feedPiece);
            if (end < to) {
                const qsizetype feed = m_text.indexOf(QLatin1Char('\n'), end);
                end = feed < 0 || feed >= to ? to : int(feed) + 1;
            }
            utf8.resize(3 * (end - from));
            utf8.truncate(encoder.appendToBuffer(utf8.data(), m_text.mid(from, end - from)) - utf8.data());
            guardFootnoteDefinitions(utf8);
            parse.feed(utf8.constData(), std::size_t(utf8.size()));
            endsLine = utf8.endsWith('\n');
            from = end;
            if (letGo)
                parse.dropEndedBlocks();
        }
    };
    feed(body, keep, true);
    feed(keep, regionEnd, false);
    // The last line is read once its end is seen.
    if (!endsLine)
        parse.feed("\n", 1);
    cmark_node *document = parse.document();

    const int lines = lineCount();
    const auto lineIndex = [lines](int oneBased) {
        return std::clamp(oneBased - leadInLines - 1, 0, std::max(0, lines - 1));
    };
    // Blocks still open at the end go on to the last line read.
    const int lastLineRead = lineIndex(parse.lastLineNumber());
    // A 1-based byte column of a line, as an offset of the text.
    const auto offsetAt = [this](int line, int column) {
        int at = lineStart(line);
        const int end = lineEnd(line);
        for (int bytes = 0; at < end && bytes < column - 1; ++at) {
            const char16_t c = m_text.at(at).unicode();
            if (QChar::isHighSurrogate(c) && at + 1 < end) {
                bytes += 4;
                ++at;
            } else {
                bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
            }
        }
        return at;
    };
    // Each block's last line as reported (a block still open: the last line
    // read), before it is put right.
    std::vector<int> reportedEnds;
    cmark_node *openParagraph = nullptr;
    const auto add = [&](cmark_node *node, int parent) {
        Block block;
        block.kind = kindOf(node);
        block.parent = parent;
        const int startLine = cmark_node_get_start_line(node);
        const int endLine = cmark_node_get_end_line(node);
        // A block still open has no end yet: its end is its start, at
        // column 0. Only the last blocks can be open. A heading of no text
        // ends at column 0 too, on its own line (its marks are no part of
        // its text): it is open only on the last line read.
        block.firstLine = lineIndex(startLine);
        const bool open = endLine == startLine && cmark_node_get_end_column(node) == 0 && isLast(node, document)
                          && !(block.kind == Kind::heading && block.firstLine < lastLineRead
                               && isEmptyHeadingLine(line(block.firstLine)));
        block.lastLine = std::max(block.firstLine, open ? lastLineRead : lineIndex(endLine));
        block.start = startLine > 0 ? offsetAt(block.firstLine, cmark_node_get_start_column(node)) : -1;
        reportedEnds.push_back(block.lastLine);
        if (block.kind == Kind::code) {
            int length = 0;
            int offset = 0;
            char character = 0;
            block.fenced = cmark_node_get_fenced(node, &length, &offset, &character) != 0;
            // A block still open holds its lines as read, a fenced one its
            // info string first; a closed one holds its code.
            CodeLines code = codeLinesOf(open ? cmark_node_get_string_content(node) : cmark_node_get_literal(node));
            if (open && block.fenced) {
                code.count = std::max(0, code.count - 1);
                code.lastWithText = std::max(-1, code.lastWithText - 1);
            }
            const int firstCode = block.firstLine + (block.fenced ? 1 : 0);
            block.lastCodeLine = code.lastWithText < 0 ? -1 : firstCode + code.lastWithText;
            if (block.fenced) {
                block.fenceCharacter = QLatin1Char(character);
                block.fenceLength = length;
                block.fenceIndent = offset;
                // The parser ends a fenced block on the line after its code:
                // its closing fence, or a line that ended the quote or item
                // holding it (which then ends on the line before). At the
                // top level only a fence ends it, as the parse is never
                // finished.
                const bool holderGoesOn = parent < 0 || reportedEnds[std::size_t(parent)] >= block.lastLine;
                block.closed = !open && block.lastLine == firstCode + code.count && holderGoesOn;
                block.lastLine = firstCode + code.count - (block.closed ? 0 : 1);
                block.lastLine = std::max(block.firstLine, block.lastLine);
            } else if (open) {
                // Blank lines at its end are not its own once it ends.
                block.lastLine = std::max(block.firstLine, block.lastCodeLine);
            } else {
                block.lastLine = std::max(block.firstLine, firstCode + code.count - 1);
            }
        } else if (block.kind == Kind::heading) {
            block.setext = block.lastLine > block.firstLine;
            // The parser ends a setext heading on the line after its
            // underline, whatever that line is.
            if (block.setext && !open)
                block.lastLine = std::max(block.firstLine + 1, block.lastLine - 1);
        } else if (block.kind == Kind::table) {
            // The header row is the line before the delimiter row, which
            // comes before the first row of cells (or ends the table).
            cmark_node *header = cmark_node_first_child(node);
            cmark_node *row = header ? cmark_node_next(header) : nullptr;
            const int delimiter = row ? lineIndex(cmark_node_get_start_line(row)) - 1 : block.lastLine;
            const int headerLine = std::max(block.firstLine, delimiter - 1);
            // A paragraph whose last line the table took as its header is
            // left without lines: it ends above the header.
            if (!m_blocks.empty() && m_blocks.back().kind == Kind::paragraph && m_blocks.back().start < 0
                && m_blocks.back().parent == parent) {
                Block &paragraph = m_blocks.back();
                paragraph.firstLine = block.firstLine;
                paragraph.lastLine = std::max(block.firstLine, headerLine - 1);
                paragraph.start = block.start;
                reportedEnds.back() = paragraph.lastLine;
            }
            if (headerLine != block.firstLine) {
                const int column = block.start - lineStart(block.firstLine);
                block.start = std::min(lineStart(headerLine) + column, lineEnd(headerLine));
                block.firstLine = headerLine;
            }
        }
        if (block.kind == Kind::paragraph && open)
            openParagraph = node;
        m_blocks.push_back(block);
        return int(m_blocks.size()) - 1;
    };

    // Blocks only: the walk goes into quotes, lists and items, never into
    // the text of a paragraph, a heading or a table.
    int parent = -1;
    cmark_node *node = document ? cmark_node_first_child(document) : nullptr;
    while (node) {
        const int index = add(node, parent);
        cmark_node *child = holdsBlocks(m_blocks[index].kind) ? cmark_node_first_child(node) : nullptr;
        if (child) {
            parent = index;
            node = child;
            continue;
        }
        m_blocks[index].end = index + 1;
        while (node && !cmark_node_next(node)) {
            node = cmark_node_parent(node);
            if (node == document || parent < 0) {
                node = nullptr;
                break;
            }
            m_blocks[parent].end = int(m_blocks.size());
            parent = m_blocks[parent].parent;
        }
        if (node)
            node = cmark_node_next(node);
    }
    // The parser drops a paragraph of link reference definitions only when
    // it ends it: a paragraph still open at the end of the text (the last
    // block of all) that starts like one is ended as the end of the text
    // ends it, by a blank line.
    const char *paragraphText = openParagraph ? cmark_node_get_string_content(openParagraph) : nullptr;
    if (regionEnd == m_text.size() && paragraphText && paragraphText[0] == '[') {
        cmark_node *holder = cmark_node_parent(openParagraph);
        cmark_node *before = cmark_node_previous(openParagraph);
        parse.feed("\n\n", 2);
        if (cmark_node_last_child(holder) == before) {
            m_blocks.pop_back();
            for (Block &block : m_blocks)
                block.end = std::min(block.end, int(m_blocks.size()));
        }
    }
    // A paragraph cmark-gfm lost the lines of, and no table took its last
    // line: it holds no line.
    for (Block &block : m_blocks) {
        if (block.start < 0)
            block.firstLine = block.lastLine = -1;
    }
}

std::vector<int> MarkdownBlockMap::blocksAt(int line) const
{
    std::vector<int> path;
    int at = 0;
    int end = int(m_blocks.size());
    while (at < end) {
        const Block &block = m_blocks[at];
        if (block.firstLine <= line && line <= block.lastLine) {
            path.push_back(at);
            end = block.end;
            ++at;
        } else {
            at = block.end;
        }
    }
    return path;
}

int MarkdownBlockMap::lineOf(int offset) const
{
    const auto after = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end() - 1, offset);
    return std::clamp(int(after - m_lineStarts.begin()) - 1, 0, std::max(0, lineCount() - 1));
}

int MarkdownBlockMap::lineEnd(int line) const
{
    return line + 1 < lineCount() ? m_lineStarts.at(line + 1) - 1 : m_lineStarts.back();
}

QStringView MarkdownBlockMap::line(int line) const
{
    if (line < 0 || line >= lineCount())
        return {};
    const int start = lineStart(line);
    return m_text.mid(start, lineEnd(line) - start);
}
