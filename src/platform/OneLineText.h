#pragma once

#include <QChar>
#include <QString>

// A name (a file's, a note's) as one line of a row, a tab or a title shows
// it: each line break as "↵" and other control characters as "�", so a name
// never spills over a second line squeezed into its place.
inline QString shownOnOneLine(const QString &name)
{
    QString shown = name;
    for (QChar &c : shown) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QChar(0x21B5);
        else if (c.category() == QChar::Other_Control)
            c = QChar::ReplacementCharacter;
    }
    return shown;
}
