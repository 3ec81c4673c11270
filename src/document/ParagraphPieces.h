#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// A paragraph of hundreds of thousands of characters on one line is parsed
// in pieces: cmark-gfm's parse of one paragraph's links and emphasis grows
// with the square of its length (a 3 MB line of them took over a minute),
// while its pieces each take a moment.
//
// The cuts fall on a single space between words, where the text since the
// last cut has every element it opened closed again: code spans, brackets
// and link destinations, autolinks and inline HTML, highlighting, and the
// emphasis, strong text and strikethrough marks, paired as the parser pairs
// them. A part with an element open runs on to where it closes, so a parse
// of the parts joined with that space gives the page a parse of the whole
// gives. Only where no such place comes for a long stretch (an element
// longer than that, or a mark never closed) is a cut made with an element
// still open, so that no text of any kind can make the parse slow; that
// element then shows as its marks, as typed.
namespace ParagraphPieces {

// Lines longer than this are cut when they lie in a paragraph.
constexpr qsizetype longestWholeLine = 64 * 1024;
// A piece holds at least this many characters; past longestPiece a cut may
// leave an odd double quote behind, and past fallbackPiece any element, once
// the part holds fallbackMarkup marks of emphasis, code, links or HTML (such
// a part takes some 50 ms to parse). A part of fewer marks, cheap to parse,
// runs on to longestUncut.
constexpr qsizetype shortestPiece = 8 * 1024;
constexpr qsizetype longestPiece = 32 * 1024;
constexpr qsizetype fallbackPiece = 128 * 1024;
constexpr qsizetype fallbackMarkup = 8 * 1024;
constexpr qsizetype longestUncut = 1024 * 1024;

// The positions of the spaces in `line` (one line of a paragraph, without
// its break) at which it is cut, ascending; none for a line of at most
// longestWholeLine characters. Each is a single space after a character that
// is neither a space nor a backslash, and before a letter, so the text after
// it can start no block of its own.
QList<qsizetype> cutsInLine(QStringView line);

} // namespace ParagraphPieces
