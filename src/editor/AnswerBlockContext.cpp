#include "editor/AnswerBlockContext.h"

#include "editor/CodeFenceTracker.h"
#include "editor/ListItemMarker.h"
#include "platform/TextTrim.h"

#include <QRegularExpression>
#include <QStringView>

#include <optional>

namespace {

// The markers a line starts with: quote markers, then a list item's marker
// (with its task box) or a heading's hashes.
struct LineMarkers
{
    // "> " per quote level.
    QString quotes;
    // Where the text after the quote markers starts, and its indentation.
    int afterQuotes = 0;
    int indent = 0;
    // A list item's marker: the column its text starts at, counted from
    // `afterQuotes`; -1 when the line has no marker.
    int listColumn = -1;
    bool atxHeading = false;
    // Where the line's text begins, past every marker.
    int contentStart = 0;

    bool quoted() const { return !quotes.isEmpty(); }
    bool listItem() const { return listColumn >= 0; }
    // What starts each further line of the quote or item the line is in.
    QString containerPrefix() const
    {
        return quotes + QString(listItem() ? listColumn : indent, QLatin1Char(' '));
    }
};

LineMarkers markersOf(QStringView line)
{
    LineMarkers markers;
    qsizetype at = 0;
    for (;;) {
        qsizetype spaces = 0;
        while (at + spaces < line.size() && spaces < 4 && line.at(at + spaces) == QLatin1Char(' '))
            ++spaces;
        if (spaces > 3 || at + spaces >= line.size() || line.at(at + spaces) != QLatin1Char('>'))
            break;
        at += spaces + 1;
        if (at < line.size() && line.at(at) == QLatin1Char(' '))
            ++at;
        markers.quotes += QStringLiteral("> ");
    }
    markers.afterQuotes = int(at);
    const QStringView rest = line.mid(at);
    while (markers.indent < rest.size() && rest.at(markers.indent) == QLatin1Char(' '))
        ++markers.indent;
    markers.contentStart = int(at) + markers.indent;
    if (const std::optional<ListItemMarker> item = listItemMarkerAt(rest, markers.indent)) {
        markers.listColumn = item->column;
        qsizetype content = item->content;
        static const QRegularExpression taskBox(QStringLiteral("^\\[[ xX]\\] +"));
        const QRegularExpressionMatch box = taskBox.match(rest.mid(content));
        if (box.hasMatch())
            content += box.capturedLength();
        markers.contentStart = int(at + std::min(content, rest.size()));
        return markers;
    }
    const qsizetype marker = markers.indent;
    if (markers.indent <= 3) {
        qsizetype hashes = marker;
        while (hashes < rest.size() && rest.at(hashes) == QLatin1Char('#'))
            ++hashes;
        const qsizetype count = hashes - marker;
        if (count >= 1 && count <= 6 && (hashes == rest.size() || rest.at(hashes) == QLatin1Char(' '))) {
            markers.atxHeading = true;
            while (hashes < rest.size() && rest.at(hashes) == QLatin1Char(' '))
                ++hashes;
            markers.contentStart = int(at + hashes);
        }
    }
    return markers;
}

// The lines of a text, found around a position without splitting the whole text.
struct Lines
{
    const QString &text;

    int startOf(int at) const { return at > 0 ? int(text.lastIndexOf(QLatin1Char('\n'), at - 1)) + 1 : 0; }
    int endOf(int at) const
    {
        const qsizetype feed = text.indexOf(QLatin1Char('\n'), at);
        return feed < 0 ? int(text.size()) : int(feed);
    }
    // The line before the one starting at `start`; none at the first.
    std::optional<int> previous(int start) const
    {
        if (start == 0)
            return std::nullopt;
        return startOf(start - 1);
    }
    std::optional<int> next(int start) const
    {
        const int end = endOf(start);
        if (end >= text.size())
            return std::nullopt;
        return end + 1;
    }
    QStringView line(int start) const { return QStringView(text).mid(start, endOf(start) - start); }
};

// A table line, past its quote markers and indentation.
bool hasPipe(QStringView line)
{
    const LineMarkers markers = markersOf(line);
    return !isBlank(line) && line.mid(markers.afterQuotes).contains(QLatin1Char('|'));
}

bool isDelimiterRow(QStringView line)
{
    static const QRegularExpression pattern(
        QStringLiteral("^ *\\|? *:?-+:? *(\\| *:?-+:? *)*\\|? *$"));
    const QStringView rest = line.mid(markersOf(line).afterQuotes);
    return rest.contains(QLatin1Char('|')) && pattern.match(rest).hasMatch();
}

bool isSetextUnderline(QStringView line)
{
    static const QRegularExpression pattern(QStringLiteral("^ {0,3}(=+|-+) *$"));
    return pattern.match(line).hasMatch();
}

bool isFenceLine(QStringView line)
{
    static const QRegularExpression pattern(QStringLiteral("^ {0,3}(```|~~~)"));
    return pattern.match(line).hasMatch();
}

// "[^label]:" and the blanks after it, at the start of a line.
QRegularExpressionMatch footnoteDefinition(QStringView line)
{
    static const QRegularExpression pattern(QStringLiteral("^ {0,3}\\[\\^[^\\]]+\\]:[ \\t]*"));
    return pattern.match(line);
}

// A line that goes on the paragraph above it (lazily, when that paragraph is
// in a quote or an item) instead of starting a block of its own.
bool continuesParagraph(QStringView line)
{
    if (isBlank(line) || isFenceLine(line) || isThematicBreak(line))
        return false;
    const LineMarkers markers = markersOf(line);
    return !markers.quoted() && !markers.listItem() && !markers.atxHeading;
}

// The quote, list item or footnote a line stands in: what starts each line
// an answer adds there, and where the line's own text begins.
struct Container
{
    QString prefix;
    int contentStart = 0;
    bool joinsLines = false;

    bool quote() const { return prefix.contains(QLatin1Char('>')); }
};

// A footnote definition is one paragraph: its first line starts with
// "[^label]:", the rest continue it. The answer's lines are indented as its
// continuation lines are, by four spaces at least, so that none of them
// starts a list, a quote or a heading that would end the footnote.
std::optional<Container> footnoteOf(const Lines &lines, int start)
{
    for (std::optional<int> at = start; at; at = lines.previous(*at)) {
        const QStringView line = lines.line(*at);
        const LineMarkers markers = markersOf(line);
        if (isBlank(line) || markers.quoted() || markers.listItem() || markers.atxHeading)
            return std::nullopt;
        const QRegularExpressionMatch definition = footnoteDefinition(line);
        if (!definition.hasMatch())
            continue;
        int indent = 4;
        if (const std::optional<int> below = lines.next(*at)) {
            const QStringView continuation = lines.line(*below);
            if (continuesParagraph(continuation) && !footnoteDefinition(continuation).hasMatch())
                indent = std::max(indent, markersOf(continuation).indent);
        }
        const int contentStart = *at == start ? start + int(definition.capturedLength())
                                              : start + markersOf(lines.line(start)).contentStart;
        return Container{QString(indent, QLatin1Char(' ')), contentStart, true};
    }
    return std::nullopt;
}

std::optional<Container> containerOf(const Lines &lines, int start)
{
    const LineMarkers markers = markersOf(lines.line(start));
    const int contentStart = start + markers.contentStart;
    if (markers.listItem() || markers.quoted())
        return Container{markers.containerPrefix(), contentStart};
    if (markers.atxHeading)
        return std::nullopt;
    if (std::optional<Container> footnote = footnoteOf(lines, start))
        return footnote;
    // A line of a quote or an item that carries no marker itself: a lazy
    // line of the paragraph above it, or an indented line of an item.
    for (std::optional<int> up = lines.previous(start); up; up = lines.previous(*up)) {
        const QStringView above = lines.line(*up);
        if (isBlank(above)) {
            if (markers.indent == 0)
                break;
            continue;
        }
        const LineMarkers aboveMarkers = markersOf(above);
        if (aboveMarkers.listItem() && markers.indent > 0)
            return Container{markers.containerPrefix(), contentStart};
        if ((aboveMarkers.listItem() || aboveMarkers.quoted()) && markers.indent == 0)
            return Container{aboveMarkers.containerPrefix(), contentStart};
        if (aboveMarkers.atxHeading || aboveMarkers.quoted() || (markers.indent > 0 && aboveMarkers.indent == 0))
            break;
    }
    return std::nullopt;
}

// Whether the quote, item or footnote of the line at `start` goes on after
// that line: a caret at the line's end is then inside the block.
bool continuesBelow(const Lines &lines, int start, const Container &container)
{
    std::optional<int> below = lines.next(start);
    bool blankBetween = false;
    while (below && isBlank(lines.line(*below))) {
        // A blank line ends a quote and a paragraph; a loose list goes on.
        if (container.quote() || container.joinsLines)
            return false;
        blankBetween = true;
        below = lines.next(*below);
    }
    if (!below)
        return false;
    const QStringView line = lines.line(*below);
    const LineMarkers markers = markersOf(line);
    if (container.quote())
        return markers.quoted() || continuesParagraph(line);
    if (container.joinsLines)
        return continuesParagraph(line) && !footnoteDefinition(line).hasMatch();
    if (markers.listItem() || (markers.indent > 0 && !markers.quoted()))
        return true;
    return !blankBetween && continuesParagraph(line);
}

// The fenced code block a place lies in, from past its opening fence's
// indentation to the end of its closing line (an unclosed fence runs to the
// end of the text, or of the quote or list item it stands in): its end, and
// the prefix of the quote or item it stands in. Inside a quote the fences
// are read from the quote's lines past their markers.
struct FencedBlock
{
    int end = 0;
    QString prefix;
    // A fence never closed: the line that closes it, quote markers included.
    std::optional<QString> closing;
};

// `quotes`: the quote markers of the lines read, none for the whole text.
std::optional<FencedBlock> fencedBlockIn(const Lines &lines, int lineStart, int at, const QString &quotes)
{
    using Role = CodeFenceTracker::LineRole;
    const bool quoted = !quotes.isEmpty();
    const auto inRun = [&](int start) { return markersOf(lines.line(start)).quotes == quotes; };
    const auto contentOf = [&](int start) {
        return lines.line(start).mid(quoted ? markersOf(lines.line(start)).afterQuotes : 0);
    };
    CodeFenceTracker fences;
    const auto feedLine = [&](int start) {
        fences.feed(contentOf(start));
        fences.feed(u"\n");
        return fences.lastLineRole();
    };
    // The lines the fence may start on: the whole text, or the quote's run of lines.
    int first = 0;
    if (quoted) {
        first = lineStart;
        while (const std::optional<int> up = lines.previous(first)) {
            if (!inRun(*up))
                break;
            first = *up;
        }
    }
    int opening = -1;
    for (int line = first; line < lineStart; line = lines.endOf(line) + 1) {
        if (feedLine(line) == Role::opening)
            opening = line;
    }
    const Role here = feedLine(lineStart);
    if (here == Role::text)
        return std::nullopt;
    if (here == Role::opening) {
        // Before the opening fence's marker is before the block.
        const QStringView content = contentOf(lineStart);
        qsizetype indent = 0;
        while (indent < content.size() && content.at(indent) == QLatin1Char(' '))
            ++indent;
        if (at <= lineStart + int(lines.line(lineStart).size() - content.size() + indent))
            return std::nullopt;
        opening = lineStart;
    }
    // An unclosed block ends with its last line of code that is not blank:
    // blank lines after it stay where they are, after the block.
    int end = lines.endOf(lineStart);
    bool closed = here == Role::closing;
    std::optional<QString> open = fences.closingFence();
    for (std::optional<int> next = lines.next(lineStart); !closed && next && (!quoted || inRun(*next));
         next = lines.next(*next)) {
        const Role role = feedLine(*next);
        if (role != Role::code && role != Role::closing)
            break;
        if (!isBlank(lines.line(*next)))
            end = lines.endOf(*next);
        closed = role == Role::closing;
        if (!closed)
            open = fences.closingFence();
    }
    const std::optional<Container> container = containerOf(lines, opening);
    FencedBlock block{end, container && !container->joinsLines ? container->prefix : QString()};
    if (!closed && open)
        block.closing = quotes + *open;
    return block;
}

// A fence of the text, or else of the quote the line stands in.
std::optional<FencedBlock> fencedBlockAt(const Lines &lines, int lineStart, int at)
{
    if (std::optional<FencedBlock> block = fencedBlockIn(lines, lineStart, at, QString()))
        return block;
    const LineMarkers here = markersOf(lines.line(lineStart));
    return here.quoted() ? fencedBlockIn(lines, lineStart, at, here.quotes) : std::nullopt;
}

// A selection over line feeds continues its quote, item or footnote when both
// its ends lie in it.
AnswerBlockContext acrossLines(const Lines &lines, TextRange range)
{
    const int first = lines.startOf(range.location);
    const int last = lines.startOf(range.end());
    const std::optional<Container> start = containerOf(lines, first);
    if (!start || range.location < start->contentStart || isBlank(lines.line(last)))
        return {};
    const std::optional<Container> end = containerOf(lines, last);
    if (!end || end->prefix != start->prefix || end->joinsLines != start->joinsLines)
        return {};
    if (start->quote() || start->joinsLines) {
        for (std::optional<int> line = lines.next(first); line && *line < last; line = lines.next(*line)) {
            if (isBlank(lines.line(*line)))
                return {};
        }
    }
    return {AnswerBlockContext::Kind::continues, start->prefix, start->contentStart, 0, start->joinsLines};
}

} // namespace

QString AnswerBlockContext::blankPrefix() const
{
    qsizetype end = prefix.size();
    while (end > 0 && prefix.at(end - 1) == QLatin1Char(' '))
        --end;
    return prefix.left(end);
}

AnswerBlockContext AnswerBlockContext::of(const QString &text, TextRange target)
{
    AnswerBlockContext none;
    const TextRange range = target.clampedTo(int(text.size()));
    const Lines lines{text};
    const int start = lines.startOf(range.location);
    const int end = lines.endOf(range.location);
    if (const std::optional<FencedBlock> fence = fencedBlockAt(lines, start, range.location)) {
        // A selection reaching out of the block is the user's to replace.
        if (range.end() > fence->end)
            return none;
        return {Kind::after, fence->prefix, range.location, fence->end, false, fence->closing};
    }
    const QStringView line = lines.line(start);
    if (isBlank(line))
        return none;
    if (range.end() > end)
        return acrossLines(lines, range);
    const bool caret = range.length == 0;
    const bool textAfter = !isBlank(QStringView(text).mid(range.end(), end - range.end()));
    const LineMarkers markers = markersOf(line);

    // A table: the run of lines with pipes around this one, its second line
    // the delimiter row.
    if (hasPipe(line)) {
        int first = start;
        while (const std::optional<int> up = lines.previous(first)) {
            if (!hasPipe(lines.line(*up)))
                break;
            first = *up;
        }
        int last = start;
        while (const std::optional<int> down = lines.next(last)) {
            if (!hasPipe(lines.line(*down)))
                break;
            last = *down;
        }
        const std::optional<int> second = lines.next(first);
        if (second && *second <= last && isDelimiterRow(lines.line(*second))) {
            const int tableEnd = lines.endOf(last);
            if (caret && (range.location <= first + markersOf(lines.line(first)).contentStart
                          || range.location == tableEnd))
                return none;
            const LineMarkers lastMarkers = markersOf(lines.line(last));
            return {Kind::after, lastMarkers.containerPrefix(), start + markers.contentStart, tableEnd};
        }
    }

    const int contentStart = start + markers.contentStart;
    // A caret anywhere inside a heading's line would cut it in two.
    const bool insideHeading = caret ? range.location > start && textAfter : range.location >= contentStart;
    if (markers.atxHeading)
        return insideHeading ? AnswerBlockContext{Kind::after, markers.containerPrefix(), contentStart, end} : none;
    if (!markers.listItem() && !markers.quoted()) {
        const std::optional<int> below = lines.next(start);
        if (below && isSetextUnderline(lines.line(*below)) && !isThematicBreak(line)) {
            if (!insideHeading)
                return none;
            return {Kind::after, markers.containerPrefix(), contentStart, lines.endOf(*below)};
        }
    }
    const std::optional<Container> container = containerOf(lines, start);
    if (!container || range.location < container->contentStart)
        return none;
    // A caret at the end of a line is inside the block when the block goes on.
    if (caret && !textAfter && !continuesBelow(lines, start, *container))
        return none;
    return {Kind::continues, container->prefix, container->contentStart, 0, container->joinsLines};
}

bool AnswerBlockContext::carriesContainer(QStringView line) const
{
    const LineMarkers markers = markersOf(line);
    if (prefix.contains(QLatin1Char('>')))
        return markers.quoted();
    return markers.listItem() || markers.indent > 0;
}
