#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

// The top-level blocks of a rendered Markdown page, found by a small tag
// scanner over the renderer's own (well-formed) output, so that an edit can
// be sent to the page as the few blocks it changed instead of the whole body.
namespace PreviewBlockDiff {

// [start, end) of an element in the text it was found in.
using Range = std::pair<qsizetype, qsizetype>;

struct PageBlocks
{
    QString page;
    // The content of the page's article element.
    qsizetype contentStart = 0;
    qsizetype contentEnd = 0;
    // Each top-level element of the content as [start, end) in `page`.
    QList<Range> blocks;

    // A page made from an earlier one can tell which of its blocks differ,
    // which spares comparing them all: blocks [start, start + removeCount)
    // of the page numbered `from` gave way to [start, start + insertCount)
    // of this one, and all others are equal.
    struct Change
    {
        quint64 from = 0;
        qsizetype start = 0;
        qsizetype removeCount = 0;
        qsizetype insertCount = 0;
    };
    // This page's number (newPageNumber()); 0 when it has none.
    quint64 number = 0;
    std::optional<Change> change;

    QStringView block(qsizetype i) const
    {
        return QStringView(page).mid(blocks[i].first, blocks[i].second - blocks[i].first);
    }
};

// A number no page had before, in this process.
quint64 newPageNumber();

// End of the tag that starts at `at` ('<'), quotes respected; -1 when open.
qsizetype tagEnd(QStringView page, qsizetype at);

// None when the page has no `<article class="markdown-body">`, text outside
// any element at its top level, or tags the scanner cannot follow.
std::optional<PageBlocks> split(const QString &page);

// A page whose article content is kept in pieces can be split piece by piece,
// each piece once, instead of as a whole on every edit.
//
// The top-level elements of one piece of article content, as split() finds
// them where the piece stands in the article; none when split() could not
// follow the piece on its own (the page must then be split whole).
std::optional<QList<Range>> elementsOf(QStringView piece);
// The blocks of `page` whose article content holds the pieces, back to back,
// in [bodyStart, bodyEnd): `blocks` are their elements, already placed in the
// page. Equal to split(page); none when what lies around the pieces does not
// leave them as the article's content.
std::optional<PageBlocks> fromPieces(const QString &page, qsizetype bodyStart, qsizetype bodyEnd,
                                     QList<Range> blocks);

// Replace `removeCount` blocks from `start` (of `oldCount`) with `html`.
struct BlockPatch
{
    int start = 0;
    int oldCount = 0;
    int removeCount = 0;
    QString html;
};

// The blocks to replace, or none when anything outside the article changed;
// told by `next`'s change where it was made from `shown`, else found by
// comparing the blocks.
std::optional<BlockPatch> diff(const PageBlocks &shown, const PageBlocks &next);

} // namespace PreviewBlockDiff
