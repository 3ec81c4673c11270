#include "window/FindSearch.h"

#include <QStringMatcher>

#include <algorithm>

namespace {

bool isHorizontalSpace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// The starts of the lines up to `last` (inclusive): the text's start and the
// position after every line feed. "\r\n" ends a line like "\n" does, since its
// line feed is what is counted.
QList<qsizetype> lineStartsUpTo(QStringView text, qsizetype last)
{
    QList<qsizetype> starts{0};
    qsizetype from = 0;
    while (true) {
        const qsizetype feed = text.indexOf(QLatin1Char('\n'), from);
        if (feed < 0 || feed >= last)
            break;
        starts.append(feed + 1);
        from = feed + 1;
    }
    return starts;
}

// A line without its break (a carriage return before the line feed
// included), spaces and tabs trimmed from both ends: [first, last).
struct TrimmedLine
{
    qsizetype first = 0;
    qsizetype last = 0;
};

// The line that starts at `start`; `from` is a position on it (the line feed
// is looked for from there).
TrimmedLine trimmedLine(QStringView text, qsizetype start, qsizetype from)
{
    qsizetype end = text.indexOf(QLatin1Char('\n'), std::max(start, from));
    if (end < 0)
        end = text.size();
    if (end > start && text.at(end - 1) == QLatin1Char('\r'))
        --end;
    TrimmedLine line{start, end};
    while (line.first < end && isHorizontalSpace(text.at(line.first)))
        ++line.first;
    while (line.last > line.first && isHorizontalSpace(text.at(line.last - 1)))
        --line.last;
    return line;
}

// The row text of a match at `at`, `length` long, on `line`: the trimmed
// line, or for a line longer than FindSearch::longestLineContent an excerpt
// around the match, marked with an ellipsis where it was cut: a note of one
// line of megabytes would otherwise be copied whole for each of its matches.
// `contentStart` gets where the row's first character after any ellipsis
// stands in `text`, `cutBefore` whether an ellipsis leads.
QString lineContentAround(QStringView text, TrimmedLine line, qsizetype at, qsizetype length,
                          qsizetype *contentStart, bool *cutBefore)
{
    *cutBefore = false;
    if (line.last - line.first <= FindSearch::longestLineContent) {
        *contentStart = line.first;
        return text.mid(line.first, line.last - line.first).toString();
    }
    qsizetype from = std::max(line.first, at - FindSearch::excerptContextBefore);
    qsizetype to = std::min(line.last, std::max(at + length, from) + FindSearch::excerptContextAfter);
    // Never half of a surrogate pair at a cut.
    if (from > line.first && text.at(from).isLowSurrogate())
        --from;
    if (to < line.last && text.at(to).isLowSurrogate())
        ++to;
    const QChar ellipsis(0x2026);
    QString content;
    content.reserve(to - from + 2);
    if (from > line.first) {
        content += ellipsis;
        *cutBefore = true;
    }
    content += text.mid(from, to - from);
    if (to < line.last)
        content += ellipsis;
    *contentStart = from;
    return content;
}

} // namespace

namespace FindSearch {

QList<SearchResult> performSearch(QStringView query, QStringView text, int limit)
{
    QList<SearchResult> results;
    if (query.isEmpty() || limit <= 0)
        return results;

    // The matcher keeps its folded skip table across the whole scan.
    const QStringMatcher matcher(query, Qt::CaseInsensitive);
    const qsizetype length = query.size();
    qsizetype from = 0;
    while (results.size() < limit) {
        const qsizetype at = matcher.indexIn(text, from);
        if (at < 0)
            break;
        SearchResult result;
        result.range = {int(at), int(length)};
        results.append(std::move(result));
        from = at + length;
    }
    if (results.isEmpty())
        return results;

    // One pass for the line starts, up to the last match only; each match's
    // line by binary search.
    const QList<qsizetype> starts = lineStartsUpTo(text, results.constLast().range.location);
    // Matches on one line share its bounds: a line of megabytes is looked
    // through once, not once per match.
    qsizetype lineIndex = -1;
    TrimmedLine line;
    for (SearchResult &result : results) {
        const auto after = std::upper_bound(starts.cbegin(), starts.cend(), qsizetype(result.range.location));
        const qsizetype index = std::max<qsizetype>(after - starts.cbegin(), 1);
        result.id = QUuid::createUuid();
        result.lineNumber = int(index);
        if (index != lineIndex) {
            lineIndex = index;
            line = trimmedLine(text, starts.at(index - 1), result.range.location);
        }
        qsizetype contentStart = 0;
        bool cutBefore = false;
        result.lineContent =
            lineContentAround(text, line, result.range.location, result.range.length, &contentStart, &cutBefore);
        result.lineColumn = int(result.range.location - contentStart) + (cutBefore ? 1 : 0);
        result.matchText = text.mid(result.range.location, result.range.length).toString();
    }
    return results;
}

QString counterText(int currentIndex, int count)
{
    if (count >= maxSearchResults)
        return QStringLiteral("%1/%2+").arg(currentIndex + 1).arg(maxSearchResults);
    return QStringLiteral("%1/%2").arg(currentIndex + 1).arg(count);
}

QString replaceConfirmation(int replaced, const QString &query)
{
    return QStringLiteral("Replaced %1 instance%2 of \"%3\"")
        .arg(replaced)
        .arg(replaced == 1 ? QString() : QStringLiteral("s"), query);
}

TextRange highlightInLine(const SearchResult &result)
{
    const int start = std::max(result.lineColumn, 0);
    const int end = std::min(result.lineColumn + int(result.matchText.size()), int(result.lineContent.size()));
    if (end <= start)
        return {};
    // A line that does not hold the match there (a result made by hand)
    // colours nothing rather than the wrong letters.
    const QStringView shown = QStringView(result.lineContent).mid(start, end - start);
    if (shown.compare(QStringView(result.matchText).mid(start - result.lineColumn, end - start), Qt::CaseInsensitive) != 0)
        return {};
    return {start, end - start};
}

} // namespace FindSearch
