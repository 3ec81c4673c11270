#include "editor/AnswerBlockContext.h"

#include "editor/AIAnswerLanding.h"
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

bool isThematicBreak(QStringView rest)
{
    static const QRegularExpression pattern(QStringLiteral("^ {0,3}([-*_])( *\\1){2,} *$"));
    return pattern.match(rest).hasMatch();
}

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
    qsizetype marker = markers.indent;
    qsizetype markerEnd = -1;
    if (marker < rest.size()) {
        const QChar c = rest.at(marker);
        if (c == QLatin1Char('-') || c == QLatin1Char('*') || c == QLatin1Char('+')) {
            markerEnd = marker + 1;
        } else if (c.isDigit()) {
            qsizetype end = marker;
            while (end < rest.size() && end - marker < 9 && rest.at(end).isDigit())
                ++end;
            if (end < rest.size() && (rest.at(end) == QLatin1Char('.') || rest.at(end) == QLatin1Char(')')))
                markerEnd = end + 1;
        }
    }
    if (markerEnd > 0 && (markerEnd == rest.size() || rest.at(markerEnd) == QLatin1Char(' '))
        && !isThematicBreak(rest)) {
        qsizetype spaces = 0;
        while (markerEnd + spaces < rest.size() && rest.at(markerEnd + spaces) == QLatin1Char(' '))
            ++spaces;
        // Five spaces or more after a marker start indented code: the text
        // column is one past the marker.
        markers.listColumn = int(markerEnd + (spaces == 0 || spaces > 4 ? 1 : spaces));
        qsizetype content = markerEnd + spaces;
        static const QRegularExpression taskBox(QStringLiteral("^\\[[ xX]\\] +"));
        const QRegularExpressionMatch box = taskBox.match(rest.mid(content));
        if (box.hasMatch())
            content += box.capturedLength();
        markers.contentStart = int(at + std::min(content, rest.size()));
        return markers;
    }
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

bool insideCodeFence(const QString &text, int lineStart)
{
    CodeFenceTracker fences;
    fences.feed(QStringView(text).left(lineStart));
    return fences.closingFence().has_value();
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
    if (QStringView(text).mid(range.location, range.length).contains(QLatin1Char('\n')))
        return none;
    const Lines lines{text};
    const int start = lines.startOf(range.location);
    const int end = lines.endOf(range.location);
    const QStringView line = lines.line(start);
    if (isBlank(line) || insideCodeFence(text, start))
        return none;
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
    const bool pastMarkers = range.location >= contentStart && (!caret || textAfter);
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
    if (!pastMarkers)
        return none;
    if (markers.listItem() || markers.quoted())
        return {Kind::continues, markers.containerPrefix(), contentStart, 0};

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
            return {Kind::continues, markers.containerPrefix(), contentStart, 0};
        if ((aboveMarkers.listItem() || aboveMarkers.quoted()) && markers.indent == 0)
            return {Kind::continues, aboveMarkers.containerPrefix(), contentStart, 0};
        if (aboveMarkers.atxHeading || aboveMarkers.quoted() || (markers.indent > 0 && aboveMarkers.indent == 0))
            break;
    }
    return none;
}
