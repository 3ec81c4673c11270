#pragma once

#include <QString>
#include <QStringView>
#include <QVector>

// Where the colouring may cut a Markdown text into sections that colour
// alone: each section coloured by itself gives exactly what colouring the
// whole text gives over it, so a pass after an edit colours only the sections
// that changed. A cut comes after a blank line, before a line that starts with
// no white space, and only where no match of the editor's Markdown patterns or
// fenced code blocks can reach across it: not inside a fenced block (as the
// block search pairs fences, blocks it drops included), not after an unclosed
// "[", "](", "<tag", "<!--" or style=", and not after a last line that a
// pattern continues over the blank line ("#", "-", "---").
namespace HighlightingSections {

// The end of every section, in order; the last is the text's length. One
// section when the text has line ends other than "\n" (the patterns count
// those as line ends too). Empty for an empty text.
QVector<int> sectionEnds(const QString &text);

// Whether `text` has line ends the patterns know besides "\n": CR, VT, FF,
// NEL, LS, PS.
bool hasOtherLineEnds(QStringView text);

} // namespace HighlightingSections
