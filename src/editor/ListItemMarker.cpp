/*
 * Scans a list marker character by character, then lets the rule pattern veto lines such as "* *
 * *" that begin like an item.
 */
#include "editor/ListItemMarker.h"

#include <QRegularExpression>

bool isThematicBreak(QStringView line)
{
    // The back reference holds later marks to the first one's character: "- * -" is no rule.
    static const QRegularExpression pattern(QStringLiteral("^ {0,3}([-*_])( *\\1){2,} *$"));
    return pattern.match(line).hasMatch();
}

std::optional<ListItemMarker> listItemMarkerAt(QStringView line, qsizetype at)
{
    if (at >= line.size())
        return std::nullopt;
    qsizetype markerEnd = -1;
    const QChar c = line.at(at);
    if (c == QLatin1Char('-') || c == QLatin1Char('*') || c == QLatin1Char('+')) {
        markerEnd = at + 1;
    } else if (c.isDigit()) {
        qsizetype end = at;
        // A tenth digit stops the loop and, being no "." or ")", leaves markerEnd at -1.
        while (end < line.size() && end - at < 9 && line.at(end).isDigit())
            ++end;
        if (end < line.size() && (line.at(end) == QLatin1Char('.') || line.at(end) == QLatin1Char(')')))
            markerEnd = end + 1;
    }
    if (markerEnd < 0 || (markerEnd < line.size() && line.at(markerEnd) != QLatin1Char(' '))
        || isThematicBreak(line.mid(at)))
        return std::nullopt;
    qsizetype spaces = 0;
    while (markerEnd + spaces < line.size() && line.at(markerEnd + spaces) == QLatin1Char(' '))
        ++spaces;
    // A "-" at 0 with six spaces behind it gives column 2 and content 7.
    return ListItemMarker{int(markerEnd + (spaces == 0 || spaces > 4 ? 1 : spaces)), int(markerEnd + spaces)};
}
