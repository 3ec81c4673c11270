#pragma once

#include <QString>

// User-perceived characters (extended grapheme clusters): a letter with its
// accents, an emoji sequence or a CR LF pair each count as one.
namespace Graphemes {

// True when every code unit is a character of its own (ASCII without CR), so
// counting and cutting need no boundary analysis.
bool isOneUnitPerCharacter(QStringView text);

qsizetype count(const QString &text);

// The first `limit` user-perceived characters of text (all of it when shorter).
// Looks at no more of the text than it returns.
QStringView prefix(QStringView text, qsizetype limit);

} // namespace Graphemes
