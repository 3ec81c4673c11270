#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// One heading of a document's outline.
struct OutlineHeading
{
    int level = 1; // the number of "#" that open the line, 1 to 6
    QString text;  // what follows the hashes and the blanks after them, trimmed
    int line = 1;  // 1-based, lines being the pieces between line feeds

    bool operator==(const OutlineHeading &) const = default;
};

namespace OutlineHeadings {

// The headings of `text`: in every line (split at line feeds) each match of
// `^(#{1,6})[\t\n\f\r\p{Z}]+(.+)$`, where "^", "$" and "." know every line
// terminator (CR, CR LF, VT, FF, NEL, LS, PS), so a text with CR LF line ends
// gives the same headings and lines as one with LF. Lines of fenced code
// blocks are no headings (a "# comment" in a shell sample); an indented line
// never is one.
//
// It runs on edits of large documents: only lines with a "#" at their start
// (or right after a terminator inside them) reach the expression.
QList<OutlineHeading> extract(QStringView text);

// The UTF-16 offset of the start of 1-based `line` in `text`; the text's end
// for a line past the last one, 0 for a line before the first.
qsizetype lineStart(QStringView text, int line);

} // namespace OutlineHeadings
