#pragma once

#include "document/MarkdownAST.h"
#include "platform/TextRange.h"

#include <QString>
#include <QStringList>

#include <optional>

class MarkdownBlockMap;

// An HTML comment among the words of a paragraph, a heading or a table row
// ("Para with <!-- a note --> in it."), as the preview's parser reads it: the
// page shows nothing of it, and a line broken inside it shows both of its
// halves as text. A comment that starts a line is raw HTML of a block of its
// own (RawHtmlBlock), not one of these; "<!--" with no "-->" after it in its
// paragraph is no comment at all, only text, and so is anything the parser
// reads as something else (code, a formula).
namespace InlineHtmlComment {

// The comment a caret at `at` in `text` stands inside (past its "<" and before
// its last ">"), from its "<" to past its "-->"; none when it stands in none.
std::optional<TextRange> around(const QString &text, int at);
// The same, read from `map`, a map of `text` around `at`.
std::optional<TextRange> around(const MarkdownBlockMap &map, const QString &text, int at);

// The raw HTML among `nodes` and all they hold that holds a comment: the text
// of a comment among a line's words, or a whole block of raw HTML.
QStringList commentsIn(const MarkdownNodes &nodes);

} // namespace InlineHtmlComment
