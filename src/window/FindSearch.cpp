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

// The row text of a match at `at`, `length` long, on the line that starts at
// `start`: the line without its break (a carriage return before the line feed
// included), spaces and tabs trimmed from both ends. A line longer than
// FindSearch::longestLineContent gives an excerpt around the match instead,
// marked with an ellipsis where it was cut: a note of one line of megabytes
// would otherwise be copied whole for each of its matches. `contentStart`
// gets where the row's first character after any ellipsis stands in `text`,
// `cutBefore` whether an ellipsis leads.
QString lineContentAround(QStringView text, qsizetype start, qsizetype at, qsizetype length,
                          qsizetype *contentStart, bool *cutBefore)
{
    qsizetype end = text.indexOf(QLatin1Char('\n'), std::max(start, at));
    if (end < 0)
        end = text.size();
    if (end > start && text.at(end - 1) == QLatin1Char('\r'))
        --end;
    qsizetype first = start;
    while (first < end && isHorizontalSpace(text.at(first)))
        ++first;
    qsizetype last = end;
    while (last > first && isHorizontalSpace(text.at(last - 1)))
        --last;
    *cutBefore = false;
    if (last - first <= FindSearch::longestLineContent) {
        *contentStart = first;
        return text.mid(first, last - first).toString();
    }
    qsizetype from = std::max(first, at - FindSearch::excerptContextBefore);
    qsizetype to = std::min(last, std::max(at + length, from) + FindSearch::excerptContextAfter);
    // Never half of a surrogate pair at a cut.
    if (from > first && text.at(from).isLowSurrogate())
        --from;
    if (to < last && text.at(to).isLowSurrogate())
        ++to;
    const QChar ellipsis(0x2026);
    QString content;
    content.reserve(to - from + 2);
    if (from > first) {
        content += ellipsis;
        *cutBefore = true;
    }
    content += text.mid(from, to - from);
    if (to < last)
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
    for (SearchResult &result : results) {
        const auto after = std::upper_bound(starts.cbegin(), starts.cend(), qsizetype(result.range.location));
        const qsizetype index = std::max<qsizetype>(after - starts.cbegin(), 1);
        result.id = QUuid::createUuid();
        result.lineNumber = int(index);
        qsizetype contentStart = 0;
        bool cutBefore = false;
        result.lineContent = lineContentAround(text, starts.at(index - 1), result.range.location,
                                               result.range.length, &contentStart, &cutBefore);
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
