#include "document/MarkdownBlockMap.h"

#include "document/CmarkParser.h"
#include "document/BlockParseStart.h"
#include "document/MarkdownParser.h"

#include "platform/TextTrim.h"

#include <QByteArray>
#include <QStringEncoder>

#include <cmark-gfm-extension_api.h>

#include <algorithm>
#include <cstring>
#include <memory>

// The table extension's node type; the library exports it but its public
// headers do not declare it.
extern "C" {
extern cmark_node_type CMARK_NODE_TABLE;
}

namespace {

// The text after the place is parsed to the end of the place's line at
// first, then this far past the place and twice as far each time (what was
// parsed is not parsed again), until the blocks holding the place have
// ended.
constexpr int firstLookAhead = 32;
constexpr int lookAheadGrowth = 2;
// The text goes to the parser in pieces of about this many characters.
constexpr int feedPiece = 32 * 1024;
// Starts tried before the parse reads from the body's start.
constexpr int startsTried = 4;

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
    char *text = utf8.data();
    const qsizetype size = utf8.size();
    for (qsizetype at = 0; at + 1 < size;) {
        const auto *bracket = static_cast<char *>(std::memchr(text + at, '[', std::size_t(size - at)));
        if (!bracket)
            return;
        at = bracket - text + 1;
        if (at >= size || text[at] != '^')
            continue;
        qsizetype close = at + 1;
        while (close < size && text[close] != '[' && text[close] != ']' && text[close] != '\n' && text[close] != '\r')
            ++close;
        if (close > at + 1 && close + 1 < size && text[close] == ']' && text[close + 1] == ':')
            text[close] = '}';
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

// A block the parser has not ended has no end yet: its end is its start, at
// column 0. (A heading of no text, ended, looks the same; it is taken for
// open, which only asks for more lines.)
bool looksOpen(cmark_node *node)
{
    return cmark_node_get_end_line(node) == cmark_node_get_start_line(node) && cmark_node_get_end_column(node) == 0;
}

// A parse of blocks only. cmark-gfm reads the blocks line by line as it is
// fed and the inline text of every paragraph, heading and table cell only
// when the parse is finished, the most of its work by far (nodes for every
// word and mark). The blocks are read from the tree as the lines left it,
// without finishing: a hook of an extension of its own, called on the first
// line, gives the tree's root. That line is a paragraph and a blank line
// before the text, which then starts as a text starts. Of the preview's
// extensions it takes those that make blocks: task lists, and tables once a
// line with a "|" comes (a table's delimiter row has one; strikethrough
// makes no block).
class BlockParse
{
public:
    BlockParse()
    {
        MarkdownParser::Options options;
        options.enableGFM = false;
        options.enableSmartOpts = false;
        m_parser = newCmarkParser(options, nullptr);
        if (cmark_syntax_extension *tasklist = cmark_find_syntax_extension("tasklist"))
            cmark_parser_attach_syntax_extension(m_parser, tasklist);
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

    void feed(const char *utf8, std::size_t size)
    {
        if (!m_tables && std::memchr(utf8, '|', size)) {
            if (cmark_syntax_extension *table = cmark_find_syntax_extension("table"))
                cmark_parser_attach_syntax_extension(m_parser, table);
            m_tables = true;
        }
        cmark_parser_feed(m_parser, utf8, size);
    }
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
    // The top-level block read last, when the parser has ended it: nothing
    // is open then but the document, so that whatever was read before, the
    // next line is read as at the start of a text.
    cmark_node *endedLastBlock() const
    {
        cmark_node *last = m_document ? cmark_node_last_child(m_document) : nullptr;
        return last && !looksOpen(last) ? last : nullptr;
    }
    bool readsAsAtTheStart() const { return !m_document || !cmark_node_last_child(m_document) || endedLastBlock(); }

private:
    cmark_parser *m_parser = nullptr;
    cmark_syntax_extension *m_rootFinder = nullptr;
    cmark_node *m_document = nullptr;
    bool m_tables = false;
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

// The lines at the start of a paragraph the parser has ended that were link
// reference definitions: it took them out of its text, all of it or the
// lines before the rest.
int definitionLinesOf(cmark_node *paragraph, int lines)
{
    return std::max(0, lines - codeLinesOf(cmark_node_get_string_content(paragraph)).count);
}

} // namespace

MarkdownBlockMap MarkdownBlockMap::around(const QString &text, TextRange span)
{
    MarkdownBlockMap map;
    map.m_text = text;
    map.m_source = &text;
    const MarkdownParser::FrontMatterSplit split = MarkdownParser::splitFrontMatter(text);
    int body = int(split.bodyOffset);
    // The parser leaves out a byte-order mark that opens the text.
    if (body < text.size() && text.at(body) == QChar(0xFEFF))
        ++body;
    map.m_bodyStart = body;
    const TextRange place = span.clampedTo(int(text.size()));
    const BlockParseStart scan = BlockParseStart::scan(text, body, std::max(body, place.location));
    BlockParseStart::Line start = scan.latestStart();
    for (int tried = 1;; ++tried) {
        // From the body's start nothing can be open, and the parse holds.
        if (tried > startsTried)
            start = {body, 0};
        std::vector<const BlockParseStart::Opening *> openings = scan.openAt(start);
        if (map.parse(start, scan.placeLine(), std::max(body, place.end()), openings))
            break;
        start = BlockParseStart::startBefore(openings, start);
    }
    return map;
}

bool MarkdownBlockMap::parse(BlockParseStart::Line start, BlockParseStart::Line placeLine, int last,
                             std::vector<const BlockParseStart::Opening *> &openings)
{
    using Opening = BlockParseStart::Opening;
    const int size = int(m_text.size());
    m_firstLine = start.number;
    m_lineStarts = {start.offset};
    m_blocks.clear();
    LineBreaks breaks(*m_source);
    // Where the next line after `at` starts, or the text's end.
    const auto lineAfter = [&breaks, size](int at) {
        const int next = breaks.from(at).next;
        return next < 0 ? size : next;
    };
    // The end of a piece from `at` up to `limit` (a line's start).
    const auto pieceEnd = [&](int at, int limit) {
        return limit - at <= feedPiece ? limit : std::min(limit, lineAfter(at + feedPiece - 1));
    };

    BlockParse parse;
    // A parse that stands for one of the openings being a block, open at the
    // start and ended by its line: it reads from the next line as from the
    // text's start. Once it and the main parse both have nothing open after
    // one line, they read all that follows alike.
    struct Alternative
    {
        std::unique_ptr<BlockParse> parse;
        // Where it starts reading, and the openings it stands for.
        int from = 0;
        std::vector<const Opening *> openings;
    };
    std::vector<Alternative> alternatives;
    std::sort(openings.begin(), openings.end(),
              [](const Opening *a, const Opening *b) { return a->endedAt < b->endedAt; });
    auto ending = openings.cbegin();

    // The text goes to the parser a piece of whole lines at a time, so that
    // no copy of the whole text is made.
    QStringEncoder encoder(QStringEncoder::Utf8);
    QByteArray utf8;
    bool endsLine = true;
    const auto feed = [&](int from, int to) {
        utf8.resize(3 * (to - from));
        utf8.truncate(encoder.appendToBuffer(utf8.data(), m_text.sliced(from, to - from)) - utf8.data());
        guardFootnoteDefinitions(utf8);
        parse.feed(utf8.constData(), std::size_t(utf8.size()));
        for (Alternative &alternative : alternatives)
            alternative.parse->feed(utf8.constData(), std::size_t(utf8.size()));
        endsLine = utf8.endsWith('\n') || utf8.endsWith('\r');
        addLineStarts(from, to);
    };

    // Up to the place's line the top-level blocks the parser has ended are
    // let go of as it goes: they cannot hold the place, and a tree of the
    // whole text would cost far more in memory than reading it does. While
    // an opening is in doubt, a line at a time.
    int at = start.offset;
    while (at < placeLine.offset) {
        const int limit = ending != openings.cend() ? std::min(placeLine.offset, (*ending)->endedAt) : placeLine.offset;
        const int to = alternatives.empty() ? pieceEnd(at, limit) : std::min(limit, lineAfter(at));
        feed(at, to);
        at = to;
        parse.dropEndedBlocks();
        for (Alternative &alternative : alternatives)
            alternative.parse->dropEndedBlocks();
        const bool asAtTheStart = parse.readsAsAtTheStart();
        std::erase_if(alternatives, [asAtTheStart](const Alternative &alternative) {
            return asAtTheStart && alternative.parse->readsAsAtTheStart();
        });
        for (; ending != openings.cend() && (*ending)->endedAt == at; ++ending) {
            if (asAtTheStart)
                continue;
            if (alternatives.empty() || alternatives.back().from != at)
                alternatives.push_back({std::make_unique<BlockParse>(), at, {}});
            alternatives.back().openings.push_back(*ending);
        }
    }
    if (!alternatives.empty()) {
        openings.clear();
        for (const Alternative &alternative : alternatives)
            openings.insert(openings.end(), alternative.openings.begin(), alternative.openings.end());
        return false;
    }
    // A block that ended before the place's line is no block of the map.
    cmark_node *endedAbove = parse.endedLastBlock();

    // From the place's line on, the blocks are kept, and read until those
    // holding the place have ended: until a block at the top level starts
    // after its last line.
    const auto heldThrough = [&] {
        const int lastLine = lineOf(last) - m_firstLine + leadInLines + 1;
        cmark_node *lastBlock = cmark_node_last_child(parse.document());
        return lastBlock && cmark_node_get_start_line(lastBlock) > lastLine;
    };
    for (qint64 lookAhead = 0;; lookAhead = std::max<qint64>(firstLookAhead, lookAhead * lookAheadGrowth)) {
        const int cut = last + lookAhead >= size ? size : lineAfter(int(last + lookAhead));
        while (at < cut) {
            const int to = pieceEnd(at, cut);
            feed(at, to);
            at = to;
        }
        if (at == size || heldThrough())
            break;
    }
    m_lineStarts.push_back(at);
    // The last line is read once its end is seen.
    if (!endsLine)
        parse.feed("\n", 1);
    cmark_node *document = parse.document();

    const int lines = lineCount();
    const auto lineIndex = [lines, this](int oneBased) {
        return std::clamp(oneBased - leadInLines - 1 + m_firstLine, m_firstLine, std::max(m_firstLine, lines - 1));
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
        } else if (block.kind == Kind::html && !open) {
            // The parser ends raw HTML that runs to its end marker on the
            // line before the one holding it; its text holds every line.
            block.lastLine = block.firstLine + std::max(1, codeLinesOf(cmark_node_get_literal(node)).count) - 1;
        } else if (block.kind == Kind::paragraph && !open && block.start >= 0) {
            block.definitionLines = definitionLinesOf(node, block.lastLine - block.firstLine + 1);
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
    if (node && node == endedAbove)
        node = cmark_node_next(node);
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
    if (at == size && paragraphText && paragraphText[0] == '[') {
        cmark_node *holder = cmark_node_parent(openParagraph);
        cmark_node *before = cmark_node_previous(openParagraph);
        Block &paragraph = m_blocks.back();
        parse.feed("\n\n", 2);
        if (cmark_node_last_child(holder) == before) {
            m_blocks.pop_back();
            for (Block &block : m_blocks)
                block.end = std::min(block.end, int(m_blocks.size()));
        } else {
            paragraph.definitionLines = definitionLinesOf(openParagraph, paragraph.lastLine - paragraph.firstLine + 1);
        }
    }
    // A paragraph cmark-gfm lost the lines of, and no table took its last
    // line: it holds no line.
    for (Block &block : m_blocks) {
        if (block.start < 0)
            block.firstLine = block.lastLine = -1;
    }
    return true;
}

void MarkdownBlockMap::addLineStarts(int from, int to)
{
    const char16_t *text = m_text.utf16();
    for (int at = from; at < to; ++at) {
        const char16_t c = text[at];
        if (c == u'\r' && at + 1 < to && text[at + 1] == u'\n')
            ++at;
        else if (c != u'\r' && c != u'\n')
            continue;
        m_lineStarts.push_back(at + 1);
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
    return std::clamp(m_firstLine + int(after - m_lineStarts.begin()) - 1, m_firstLine, std::max(m_firstLine, lineCount() - 1));
}

int MarkdownBlockMap::lineStart(int line) const
{
    return m_lineStarts.at(std::size_t(line - m_firstLine));
}

int MarkdownBlockMap::lineEnd(int line) const
{
    return line + 1 < lineCount() ? lineStart(line + 1) - 1 : m_lineStarts.back();
}

QStringView MarkdownBlockMap::line(int line) const
{
    if (line < m_firstLine || line >= lineCount())
        return {};
    const int start = lineStart(line);
    return m_text.mid(start, lineEnd(line) - start);
}
