#pragma once

#include <QString>

// The title of a document that has no file name yet: the first heading near
// the top, else the first plain line, made safe for a file name.
namespace DocumentTitle {

// Never empty ("Untitled" when nothing fits). Looks at no more than the first
// 5000 characters and 50 lines, whatever the length of the text.
QString extractTitle(const QString &text);

// Whether `start`, the beginning of a longer text, holds all that
// extractTitle looks at, so that it gives the longer text's title.
bool coversTitle(QStringView start);

// Removes Markdown emphasis and characters that file systems refuse, collapses
// blanks and cuts to at most 50 characters at a word boundary.
QString sanitizeFileName(const QString &text);

} // namespace DocumentTitle
