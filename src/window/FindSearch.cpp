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
// before the line feed included), spaces and tabs trimmed from both ends.
QString lineAt(QStringView text, qsizetype start)
{
    qsizetype end = text.indexOf(QLatin1Char('\n'), start);
    if (end < 0)
        end = text.size();
    if (end > start && text.at(end - 1) == QLatin1Char('\r'))
        --end;
    QStringView line = text.mid(start, end - start);
    while (!line.isEmpty() && isHorizontalSpace(line.front()))
        line = line.mid(1);
    while (!line.isEmpty() && isHorizontalSpace(line.back()))
        line.chop(1);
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
        result.lineContent = lineAt(text, starts.at(index - 1));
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
    const qsizetype at = result.lineContent.indexOf(result.matchText, 0, Qt::CaseInsensitive);
    if (at < 0 || result.matchText.isEmpty())
        return {};
    return {int(at), int(result.matchText.size())};
}

} // namespace FindSearch
