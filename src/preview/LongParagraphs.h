#pragma once

#include "preview/PreviewBlockDiff.h"

#include <QString>
#include <QStringView>

#include <optional>

// The preview shows a paragraph of tens of thousands of characters (a text
// never broken into lines) in pieces, each a paragraph of its own that the
// engine lays out only near the view (see preview-long-paragraphs.css):
// laid out whole, a paragraph of megabytes takes the engine seconds at every
// change, and a key typed into it was shaped and laid out again from its
// first line. Each piece starts on a line of its own; the pieces after the
// first keep no space between them.
//
// A piece ends after a space outside any element of the paragraph, chosen by
// the text just before it, so an edit changes the pieces around it and leaves
// the others as they were: the preview patches only what changed.
//
// Only balanced phrasing markup is cut (emphasis, code, links, images and
// the like); a paragraph with anything else in it (a comment, a division, an
// element left open) stays whole.
namespace LongParagraphs {

// Paragraphs with more characters than this are cut.
constexpr qsizetype longestWhole = 64 * 1024;
// A piece holds at least this many characters, and seldom more than
// longestPiece (only where no space outside an element comes sooner).
constexpr qsizetype shortestPiece = 16 * 1024;
constexpr qsizetype longestPiece = 48 * 1024;

// The HTML of one top-level block of the preview's article (a long paragraph
// in pieces, anything else as it is) and its top-level elements as
// PreviewBlockDiff::elementsOf() finds them (none when it cannot follow
// them): the scan that finds a long paragraph already knows them.
struct Block
{
    QString html;
    std::optional<QList<PreviewBlockDiff::Range>> elements;
};
Block blockInPieces(const QString &html);

// The preview page with each long paragraph of its article's top level in
// pieces (as it is when there is none or its article cannot be followed),
// and its blocks as PreviewBlockDiff::split() finds them, worked out with the
// cutting instead of by a second scan of the page (none when it has no
// article the scan can follow).
struct Page
{
    QString page;
    std::optional<PreviewBlockDiff::PageBlocks> blocks;
};
Page pageInPieces(const QString &page);

} // namespace LongParagraphs
