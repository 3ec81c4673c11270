#pragma once

#include <QString>
#include <QStringView>

// Trims what `isTrimmed` accepts from both ends of text.
template <typename Predicate>
QStringView trimmedBy(QStringView text, Predicate isTrimmed)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimmed(text.at(start)))
        ++start;
    while (end > start && isTrimmed(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// Spaces and tabs only: unlike QString::trimmed, line breaks stay.
inline QString trimSpacesAndTabs(QStringView text)
{
    return trimmedBy(text, [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }).toString();
}

// True when the text holds nothing but white space and line breaks (what
// QString::trimmed would empty). Stops at the first other character, so a
// long text with content costs next to nothing.
inline bool isBlank(QStringView text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}
