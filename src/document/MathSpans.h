#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

// Formulas are found in the Markdown source, before cmark-gfm reads it, so
// that the TeX reaches the page exactly as written: read as Markdown, "\{"
// would lose its backslash, "\\" would become "\", "^2 + y^" a superscript and
// "*" pairs emphasis.
//
// The rules: display math "$$…$$" (may span lines, not a blank one), inline
// math "$…$" on one line; a "$" preceded by "\" or "$", or followed by "$",
// neither opens nor closes inline math; an opening "$" is followed by a
// non-space, and the next "$" closes it when preceded by a non-space and not
// followed by a digit (else it opens nothing); nothing inside code spans,
// fenced or indented code or raw HTML blocks. "It costs $5 and $10" holds no
// formula.
//
// Each formula is hidden from cmark-gfm behind a token that means nothing in
// Markdown; the lines a display formula spans keep their container prefixes
// ("> ", indentation) and get a filler each, so the document keeps its line
// count and block structure. The parser then puts the formula back into the
// tree: into a text node as written, between the marks `open` and `close`
// (the renderer's math passes look for them); anywhere else (code, raw HTML,
// a link's address or title, an image description) as plain source text.
namespace MathSpans {

// Around a formula as written (dollar signs included) in the text of a text
// node of the tree.
constexpr QChar open(0xFDD0);
constexpr QChar close(0xFDD1);

struct Hidden
{
    QString text;        // the source with every formula replaced by a token
    QStringList sources; // the formulas as written, dollar signs included, by token number
};

// The source with its formulas hidden. Characters the tokens and marks are
// made of (noncharacters, never in a real document) become U+FFFD first.
Hidden hide(const QString &markdown);

// True when cmark-gfm text holds a token or a filler.
bool holdsTokens(QStringView text);

// cmark-gfm text of a text node with each formula between `open` and `close`
// and fillers removed. `startsWithFiller` tells that the text began on a
// continuation line of a formula (the soft break before it goes too).
QString marked(const QString &text, const QStringList &sources, bool *startsWithFiller = nullptr);

// cmark-gfm text of anything else with each formula as written.
QString restored(const QString &text, const QStringList &sources);

// A text-node text with the marks taken away (the formula stays as written).
QString withoutMarks(const QString &text);

} // namespace MathSpans
