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

// The line that starts at `start`, without its break (a carriage return
// before the line feed included), spaces and tabs trimmed from both ends;
// `trimmedStart` gets where the trimmed line begins in `text`.
QString lineAt(QStringView text, qsizetype start, qsizetype *trimmedStart)
{
    qsizetype end = text.indexOf(QLatin1Char('\n'), start);
    if (end < 0)
        end = text.size();
    if (end > start && text.at(end - 1) == QLatin1Char('\r'))
        --end;
    QStringView line = text.mid(start, end - start);
    qsizetype indent = 0;
    while (indent < line.size() && isHorizontalSpace(line.at(indent)))
        ++indent;
    line = line.mid(indent);
    while (!line.isEmpty() && isHorizontalSpace(line.back()))
        line.chop(1);
    *trimmedStart = start + indent;
    return line.toString();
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
        qsizetype trimmedStart = 0;
        result.lineContent = lineAt(text, starts.at(index - 1), &trimmedStart);
        result.lineColumn = int(result.range.location - trimmedStart);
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
