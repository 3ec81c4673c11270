#pragma once

#include <QStringView>

// Whether `text` draws nothing a reader could see or point at: empty, or only
// spaces, line breaks, control and format characters (zero-width spaces and
// joiners, direction marks, the byte order mark, soft hyphens, tag
// characters) and the characters that are drawn as blanks though they are
// letters or marks (Hangul fillers, the blank Braille pattern, variation
// selectors, the combining grapheme joiner).
bool showsNothing(QStringView text);
