#include "editor/AnswerBlockContext.h"

#include "document/MarkdownBlockMap.h"
#include "document/RawHtmlBlock.h"
#include "platform/TextTrim.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using Block = MarkdownBlockMap::Block;
using BlockKind = MarkdownBlockMap::Kind;

bool isSpaceOrTab(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The column after `c` at `column`: a tab reaches the next multiple of four.
int columnAfter(QChar c, int column)
{
    return c == QLatin1Char('\t') ? (column / 4 + 1) * 4 : column + 1;
}

// Reads, from `at` and `column` of a line that carries a quote or an item
// begun on a line above it, the quote's ">" (after at most three columns of
// indentation, with the space or tab after it) or the item's `width` columns
// of indentation (a blank rest of the line carries an item too). False when
// the line does not carry it: a lazy line, or one after the container.
bool readContinuation(QStringView line, int &at, int &column, bool quote, int width)
{
    const int from = column;
    if (quote) {
        int marker = at;
        int markerColumn = column;
        while (marker < line.size() && isSpaceOrTab(line.at(marker)) && markerColumn - from <= 3)
            markerColumn = columnAfter(line.at(marker++), markerColumn);
        if (markerColumn - from > 3 || marker >= line.size() || line.at(marker) != QLatin1Char('>'))
            return false;
        at = marker + 1;
        column = markerColumn + 1;
        if (at < line.size() && isSpaceOrTab(line.at(at)))
            column = columnAfter(line.at(at++), column);
        return true;
    }
    if (isBlank(line.mid(at)))
        return true;
    while (column - from < width && at < line.size() && isSpaceOrTab(line.at(at)))
        column = columnAfter(line.at(at++), column);
    return column - from >= width;
}

// "[^label]:" and the blanks after it, at the start of a line.
QRegularExpressionMatch footnoteDefinition(QStringView line)
{
    static const QRegularExpression pattern(QStringLiteral("^ {0,3}\\[\\^[^\\]]+\\]:[ \\t]*"));
    // Most lines hold no "[^": they are let go of without the pattern.
    static const QRegularExpressionMatch none = pattern.match(QString());
    return line.left(5).contains(QLatin1String("[^")) ? pattern.match(line) : none;
}

// A quote or list item of the parse, as a line is read through it.
struct ContainerBlock
{
    const Block *block;
    // An item: the columns its text stands in past the text holding it.
    int width = 0;
};

// Reads a line from its start through the markers of the quotes and items it
// stands in, counting columns as the parser does. A container that starts on
// the line is read from its marker; on a later line a quote needs its ">"
// (after at most three columns of indentation), an item its width of
// indentation (or a blank line).
class LineReader
{
public:
    LineReader(QStringView line, int lineStart, int lineNumber)
        : m_line(line), m_lineStart(lineStart), m_lineNumber(lineNumber)
    {
    }

    // Reads the line through `container`; false when the line does not
    // carry it (a lazy line, or one after the container).
    bool read(ContainerBlock &container)
    {
        const bool quote = container.block->kind == BlockKind::quote;
        if (container.block->firstLine == m_lineNumber)
            return quote ? readQuoteMarker(container.block->start - m_lineStart)
                         : readItemMarker(container, container.block->start - m_lineStart);
        return readContinuation(m_line, m_at, m_column, quote, container.width);
    }

    // Where the line's text starts after what was read.
    int textStart() const
    {
        int at = m_at;
        while (at < m_line.size() && isSpaceOrTab(m_line.at(at)))
            ++at;
        return m_lineStart + at;
    }

private:
    void moveTo(int at)
    {
        while (m_at < at && m_at < m_line.size())
            m_column = columnAfter(m_line.at(m_at++), m_column);
    }

    // ">" at `at` and the space or tab after it.
    bool readQuoteMarker(int at)
    {
        moveTo(at + 1);
        if (m_at < m_line.size() && isSpaceOrTab(m_line.at(m_at)))
            moveTo(m_at + 1);
        return true;
    }

    // The item's marker at `at`, then the spaces up to its text: one to
    // four columns; one when more follow (the text is indented code) or
    // none does.
    bool readItemMarker(ContainerBlock &container, int at)
    {
        const int textColumn = m_column;
        moveTo(at);
        int end = at;
        while (end < m_line.size() && m_line.at(end).isDigit())
            ++end;
        moveTo(end + 1);
        const int markerEnd = m_at;
        const int markerColumn = m_column;
        int column = m_column;
        int spacesEnd = m_at;
        while (spacesEnd < m_line.size() && isSpaceOrTab(m_line.at(spacesEnd)))
            column = columnAfter(m_line.at(spacesEnd++), column);
        const int spaces = column - markerColumn;
        if (spaces < 1 || spaces > 4 || spacesEnd == m_line.size()) {
            container.width = markerColumn + 1 - textColumn;
            moveTo(std::min(int(m_line.size()), markerEnd + 1));
        } else {
            container.width = column - textColumn;
            moveTo(spacesEnd);
        }
        return true;
    }

    QStringView m_line;
    int m_lineStart = 0;
    int m_lineNumber = 0;
    int m_at = 0;
    int m_column = 0;
};

// The parse around the answer's place, and the quotes and items holding a line.
struct Reading
{
    const MarkdownBlockMap &map;
    const QString &text;

    std::vector<int> blocksAt(int line) const { return map.blocksAt(line); }
    // The quotes and items among `path`, their widths read from their
    // markers' lines.
    std::vector<ContainerBlock> containersOf(const std::vector<int> &path) const
    {
        std::vector<ContainerBlock> containers;
        for (const int index : path) {
            const Block &block = map.blocks()[index];
            if (block.kind != BlockKind::quote && block.kind != BlockKind::item)
                continue;
            containers.push_back({&block});
            LineReader reader(map.line(block.firstLine), map.lineStart(block.firstLine), block.firstLine);
            for (ContainerBlock &container : containers)
                reader.read(container);
        }
        return containers;
    }
    // Where the text of `line` starts past its markers: at the block that
    // starts on it, or past the markers it carries (a lazy line has none).
    int contentStart(int line, const std::vector<ContainerBlock> &containers, const Block *leaf) const
    {
        if (leaf && leaf->firstLine == line && leaf->kind == BlockKind::paragraph)
            return leaf->start;
        LineReader reader(map.line(line), map.lineStart(line), line);
        for (ContainerBlock container : containers) {
            if (!reader.read(container))
                return LineReader(map.line(line), map.lineStart(line), line).textStart();
        }
        int start = reader.textStart();
        if (leaf && leaf->firstLine == line && leaf->kind == BlockKind::heading && !leaf->setext) {
            while (start < text.size() && text.at(start) == QLatin1Char('#'))
                ++start;
            while (start < text.size() && isSpaceOrTab(text.at(start)))
                ++start;
        }
        return start;
    }
    bool hasTextAfter(int line, int last) const
    {
        for (int below = line + 1; below <= last && below < map.lineCount(); ++below) {
            if (!isBlank(map.line(below)))
                return true;
        }
        return false;
    }
};

QString prefixOf(const std::vector<ContainerBlock> &containers)
{
    QString prefix;
    for (const ContainerBlock &container : containers)
        prefix += container.block->kind == BlockKind::quote ? QStringLiteral("> ")
                                                            : QString(container.width, QLatin1Char(' '));
    return prefix;
}

// A footnote definition is one paragraph of the parse: its first line starts
// with "[^label]:", the rest continue it up to the next definition. The
// answer's lines are indented as its continuation lines are, by four spaces
// at least, so that none of them starts a list, a quote or a heading that
// would end the footnote.
struct Footnote
{
    int definitionLine = 0;
    int lastLine = 0;
    int indent = 4;
    int contentStart = 0;
};

std::optional<Footnote> footnoteAt(const MarkdownBlockMap &map, const Block &paragraph, int line)
{
    std::optional<Footnote> footnote;
    for (int at = line; at >= paragraph.firstLine; --at) {
        const QRegularExpressionMatch definition = footnoteDefinition(map.line(at));
        if (!definition.hasMatch())
            continue;
        footnote = Footnote{at, at};
        footnote->contentStart = map.lineStart(at) + int(definition.capturedLength());
        break;
    }
    if (!footnote)
        return std::nullopt;
    while (footnote->lastLine < paragraph.lastLine && !footnoteDefinition(map.line(footnote->lastLine + 1)).hasMatch())
        ++footnote->lastLine;
    if (footnote->lastLine > footnote->definitionLine) {
        const QStringView continuation = map.line(footnote->definitionLine + 1);
        int spaces = 0;
        while (spaces < continuation.size() && continuation.at(spaces) == QLatin1Char(' '))
            ++spaces;
        footnote->indent = std::max(footnote->indent, spaces);
    }
    if (line != footnote->definitionLine) {
        const QStringView text = map.line(line);
        int at = 0;
        while (at < text.size() && isSpaceOrTab(text.at(at)))
            ++at;
        footnote->contentStart = map.lineStart(line) + at;
    }
    return footnote;
}

// What holds a line of the note: its quotes and items, the block it lies in
// (none on a line of no block), and a footnote it lies in.
struct Holder
{
    std::vector<int> path;
    std::vector<ContainerBlock> containers;
    const Block *leaf = nullptr;
    std::optional<Footnote> footnote;

    static Holder of(const Reading &reading, int line)
    {
        Holder holder;
        holder.path = reading.blocksAt(line);
        holder.containers = reading.containersOf(holder.path);
        if (!holder.path.empty()) {
            const Block &innermost = reading.map.blocks()[holder.path.back()];
            if (innermost.kind != BlockKind::quote && innermost.kind != BlockKind::list
                && innermost.kind != BlockKind::item)
                holder.leaf = &innermost;
        }
        if (holder.containers.empty() && holder.leaf && holder.leaf->kind == BlockKind::paragraph)
            holder.footnote = footnoteAt(reading.map, *holder.leaf, line);
        return holder;
    }
    bool inContainer() const { return !containers.empty() || footnote.has_value(); }
    // The same quotes and lists (an item of one list is as good as another).
    bool sameContainersAs(const Holder &other, const MarkdownBlockMap &map) const
    {
        const auto keys = [&map](const Holder &holder) {
            std::vector<int> keys;
            for (const int index : holder.path) {
                const Block &block = map.blocks()[index];
                if (block.kind == BlockKind::quote || block.kind == BlockKind::list)
                    keys.push_back(index);
            }
            return keys;
        };
        if (footnote || other.footnote)
            return footnote && other.footnote && footnote->definitionLine == other.footnote->definitionLine;
        return keys(*this) == keys(other) && prefixOf(containers) == prefixOf(other.containers);
    }
};

QList<AnswerBlockContext::Container> containersOf(const std::vector<ContainerBlock> &containers)
{
    QList<AnswerBlockContext::Container> list;
    for (const ContainerBlock &container : containers)
        list.append({container.block->kind == BlockKind::quote, container.width});
    return list;
}

AnswerBlockContext after(const std::vector<ContainerBlock> &containers, int contentStart, int blockEnd)
{
    AnswerBlockContext context;
    context.kind = AnswerBlockContext::Kind::after;
    context.prefix = prefixOf(containers);
    context.containers = containersOf(containers);
    context.contentStart = contentStart;
    context.blockEnd = blockEnd;
    return context;
}

AnswerBlockContext continuing(const Holder &holder, int contentStart, const MarkdownBlockMap &map)
{
    AnswerBlockContext context;
    context.kind = AnswerBlockContext::Kind::continues;
    context.contentStart = contentStart;
    if (holder.footnote) {
        context.prefix = QString(holder.footnote->indent, QLatin1Char(' '));
        context.joinsLines = true;
    } else {
        context.prefix = prefixOf(holder.containers);
        context.containers = containersOf(holder.containers);
    }
    if (holder.leaf && holder.leaf->kind == BlockKind::paragraph && holder.leaf->lastLine > holder.leaf->firstLine) {
        context.lazyFrom = map.lineStart(holder.leaf->firstLine + 1);
        context.lazyTo = map.lineEnd(holder.leaf->lastLine);
    }
    return context;
}

// Where an answer goes after a code block or raw HTML, and what it closes
// first: a fence never closed, or raw HTML whose end marker never came
// (which would take in the answer, in the quote or item it stands in too).
struct VerbatimEnd
{
    int blockEnd = 0;
    std::optional<QString> closing;

    static VerbatimEnd of(const MarkdownBlockMap &map, const QString &text, const Block &block)
    {
        VerbatimEnd end;
        if (block.kind == BlockKind::code) {
            const bool open = block.fenced && !block.closed;
            end.blockEnd = map.lineEnd(open ? std::max(block.firstLine, block.lastCodeLine) : block.lastLine);
            if (open)
                end.closing = QString(block.fenceIndent, QLatin1Char(' ')) + QString(block.fenceLength, block.fenceCharacter);
            return end;
        }
        const QStringView opening = QStringView(text).mid(block.start, map.lineEnd(block.firstLine) - block.start);
        const RawHtmlBlock::Kind kind = RawHtmlBlock::openedBy(opening);
        int last = block.lastLine;
        if (kind != RawHtmlBlock::Kind::none && !RawHtmlBlock::endsOn(kind, map.line(last))) {
            // Blank lines it read at its end stay after the answer.
            while (last > block.firstLine && isBlank(map.line(last)))
                --last;
            end.closing = RawHtmlBlock::endOf(kind, opening);
        }
        end.blockEnd = map.lineEnd(last);
        return end;
    }
};

// The top-level block still open at the end of the text that the empty line
// after its last line break belongs to: a fence never closed, or raw HTML
// whose end marker never came, reads on over what is typed there.
const Block *openAtTheEnd(const MarkdownBlockMap &map, const QString &text, int line)
{
    if (line == 0 || line + 1 != map.lineCount() || map.lineStart(line) != text.size() || line - 1 < map.firstLine())
        return nullptr;
    const std::vector<int> above = map.blocksAt(line - 1);
    if (above.size() != 1)
        return nullptr;
    const Block &block = map.blocks()[above.front()];
    if (block.kind == BlockKind::code)
        return block.fenced && !block.closed ? &block : nullptr;
    if (block.kind != BlockKind::html)
        return nullptr;
    const RawHtmlBlock::Kind kind =
        RawHtmlBlock::openedBy(QStringView(text).mid(block.start, map.lineEnd(block.firstLine) - block.start));
    return kind != RawHtmlBlock::Kind::none && !RawHtmlBlock::endsOn(kind, map.line(block.lastLine)) ? &block : nullptr;
}

// A run of link reference definitions: the lines at the start of a
// paragraph the parser took them out of, or the lines, not blank past their
// markers, of a paragraph of nothing else, which the parser drops (they are
// in no block).
struct DefinitionLines
{
    int first = 0;
    int last = 0;

    static std::optional<DefinitionLines> at(const Reading &reading, const Holder &holder, int line)
    {
        const MarkdownBlockMap &map = reading.map;
        if (holder.leaf) {
            const Block &leaf = *holder.leaf;
            if (leaf.kind != BlockKind::paragraph || line >= leaf.firstLine + leaf.definitionLines)
                return std::nullopt;
            return DefinitionLines{leaf.firstLine, leaf.firstLine + leaf.definitionLines - 1};
        }
        const auto inNoBlock = [&](int at) {
            if (at < map.firstLine() || at >= map.lineCount())
                return false;
            const Holder other = Holder::of(reading, at);
            if (other.leaf || other.path != holder.path)
                return false;
            const int start = reading.contentStart(at, holder.containers, nullptr);
            return !isBlank(QStringView(reading.text).mid(start, map.lineEnd(at) - start));
        };
        if (!inNoBlock(line))
            return std::nullopt;
        DefinitionLines run{line, line};
        while (inNoBlock(run.first - 1))
            --run.first;
        while (inNoBlock(run.last + 1))
            ++run.last;
        return run;
    }
};

} // namespace

bool AnswerBlockContext::inItem() const
{
    return !containers.isEmpty() && !containers.constLast().quote;
}

QString AnswerBlockContext::blankPrefix() const
{
    qsizetype end = prefix.size();
    while (end > 0 && prefix.at(end - 1) == QLatin1Char(' '))
        --end;
    return prefix.left(end);
}

bool AnswerBlockContext::carriesContainer(QStringView line, int lineStart) const
{
    // Only a continuation line of the paragraph can be lazy; any other
    // line starts a block of its own.
    if (lineStart < lazyFrom || lineStart > lazyTo)
        return true;
    if (joinsLines)
        return !line.isEmpty() && isSpaceOrTab(line.front());
    int at = 0;
    int column = 0;
    for (const Container &container : containers) {
        if (!readContinuation(line, at, column, container.quote, container.width))
            return false;
    }
    return true;
}

AnswerBlockContext AnswerBlockContext::of(const QString &text, TextRange target)
{
    const TextRange range = target.clampedTo(int(text.size()));
    return of(MarkdownBlockMap::around(text, range), text, range);
}

AnswerBlockContext AnswerBlockContext::of(const MarkdownBlockMap &map, const QString &text, TextRange target)
{
    const AnswerBlockContext none;
    const TextRange range = target.clampedTo(int(text.size()));
    if (range.location < map.bodyStart())
        return none;
    const Reading reading{map, text};
    const int line = map.lineOf(range.location);
    Holder holder = Holder::of(reading, line);
    if (!holder.leaf && holder.path.empty())
        holder.leaf = openAtTheEnd(map, text, line);
    const Block *leaf = holder.leaf;
    const QString prefix = prefixOf(holder.containers);
    const int lineStart = map.lineStart(line);
    const int lineEnd = map.lineEnd(line);

    // In a code block or raw HTML: past its opening fence, its first line's
    // indentation or its "<", up to its closing line or its last line of
    // code.
    if (leaf && (leaf->kind == BlockKind::code || leaf->kind == BlockKind::html)
        && (line > leaf->firstLine || range.location > leaf->start)) {
        const VerbatimEnd end = VerbatimEnd::of(map, text, *leaf);
        // A selection reaching out of the block is the user's to replace.
        if (range.end() > std::max(end.blockEnd, map.lineEnd(std::max(leaf->lastLine, line))))
            return none;
        AnswerBlockContext context = after(holder.containers, range.location, end.blockEnd);
        context.verbatim = true;
        if (end.closing)
            context.closing = prefix + *end.closing;
        return context;
    }
    // A line blank past its markers: a paragraph of the innermost quote or
    // item holding it that goes on below it. A blank line between two items
    // of a list is the upper item's: the list goes on below it.
    if (range.length == 0 && !holder.path.empty() && !holder.containers.empty()) {
        const BlockKind innermost = map.blocks()[holder.path.back()].kind;
        const int textStart = reading.contentStart(line, holder.containers, nullptr);
        if ((innermost == BlockKind::quote || innermost == BlockKind::list || innermost == BlockKind::item)
            && isBlank(QStringView(text).mid(textStart, lineEnd - textStart))) {
            for (std::size_t count = holder.containers.size(); count > 0; --count) {
                const Block &container = *holder.containers[count - 1].block;
                const int goesOnTo =
                    container.kind == BlockKind::item ? map.blocks()[container.parent].lastLine : container.lastLine;
                if (line <= container.firstLine || !reading.hasTextAfter(line, goesOnTo))
                    continue;
                Holder paragraphHolder = holder;
                paragraphHolder.containers.resize(count);
                AnswerBlockContext context = continuing(paragraphHolder, lineEnd, map);
                context.blankLine = true;
                return context;
            }
        }
    }
    if (isBlank(map.line(line)))
        return none;

    // In link reference definitions: after the last of them.
    if (const std::optional<DefinitionLines> definitions = DefinitionLines::at(reading, holder, line)) {
        const int runStart = reading.contentStart(definitions->first, holder.containers, nullptr);
        const int runEnd = map.lineEnd(definitions->last);
        if ((range.length == 0 && range.location <= runStart) || range.location < runStart || range.end() > runEnd)
            return none;
        AnswerBlockContext context = after(holder.containers, range.location, runEnd);
        context.verbatim = true;
        return context;
    }

    if (range.end() > lineEnd) {
        // A selection over line feeds continues its quote, list or footnote
        // when both its ends lie in it.
        const int last = map.lineOf(range.end());
        if (!holder.inContainer() || isBlank(map.line(last)))
            return none;
        const int contentStart =
            holder.footnote ? holder.footnote->contentStart : reading.contentStart(line, holder.containers, leaf);
        if (range.location < contentStart || !holder.sameContainersAs(Holder::of(reading, last), map))
            return none;
        return continuing(holder, contentStart, map);
    }
    const bool caret = range.length == 0;
    const bool textAfter = !isBlank(QStringView(text).mid(range.end(), lineEnd - range.end()));
    const int contentStart =
        holder.footnote ? holder.footnote->contentStart : reading.contentStart(line, holder.containers, leaf);

    if (leaf && leaf->kind == BlockKind::table) {
        const int tableEnd = map.lineEnd(leaf->lastLine);
        const int tableStart = reading.contentStart(leaf->firstLine, holder.containers, nullptr);
        if (caret && (range.location <= tableStart || range.location == tableEnd))
            return none;
        return after(holder.containers, contentStart, tableEnd);
    }
    if (leaf && leaf->kind == BlockKind::heading) {
        // A caret anywhere inside a heading's lines would cut it in two.
        const int headingEnd = map.lineEnd(leaf->lastLine);
        const bool inside = !caret ? range.location >= contentStart
                            : leaf->setext
                                ? range.location > map.lineStart(leaf->firstLine) && range.location < headingEnd
                                : range.location > lineStart && textAfter;
        return inside ? after(holder.containers, contentStart, headingEnd) : none;
    }
    if (!holder.inContainer() || range.location < contentStart)
        return none;
    // A caret at the end of a line is inside the block when the block goes on.
    if (caret && !textAfter) {
        const bool goesOn = holder.footnote
                                ? line < holder.footnote->lastLine
                                : reading.hasTextAfter(line, map.blocks()[holder.path.front()].lastLine);
        if (!goesOn)
            return none;
    }
    return continuing(holder, contentStart, map);
}
