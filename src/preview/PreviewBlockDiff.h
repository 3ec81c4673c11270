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

struct PageBlocks
{
    QString page;
    // The content of the page's article element.
    qsizetype contentStart = 0;
    qsizetype contentEnd = 0;
    // Each top-level element of the content as [start, end) in `page`.
    QList<std::pair<qsizetype, qsizetype>> blocks;

    QStringView block(qsizetype i) const
    {
        return QStringView(page).mid(blocks[i].first, blocks[i].second - blocks[i].first);
    }
};

// None when the page has no `<article class="markdown-body">`, text outside
// any element at its top level, or tags the scanner cannot follow.
std::optional<PageBlocks> split(const QString &page);

// Replace `removeCount` blocks from `start` (of `oldCount`) with `html`.
struct BlockPatch
{
    int start = 0;
    int oldCount = 0;
    int removeCount = 0;
    QString html;
};

// The blocks to replace, or none when anything outside the article changed.
std::optional<BlockPatch> diff(const PageBlocks &shown, const PageBlocks &next);

} // namespace PreviewBlockDiff
