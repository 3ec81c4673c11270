#include "editor/HighlightApplier.h"

#include "editor/BlockFormatLayers.h"
#include "editor/HighlightingTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

#include <algorithm>

namespace {

QTextCharFormat formatOf(const HighlightingPass::Style &style)
{
    QTextCharFormat format;
    if (style.foreground.isValid())
        format.setForeground(style.foreground);
    if (style.background.isValid())
        format.setBackground(style.background);
    if (style.bold)
        format.setFontWeight(QFont::Bold);
    if (style.italic)
        format.setFontItalic(true);
    if (style.strikethrough)
        format.setFontStrikeOut(true);
    return format;
}

QTextCharFormat swatchFormat(const QColor &color)
{
    QTextCharFormat format;
    format.setForeground(color);
    format.setBackground(color);
    return format;
}

// The ranges of sorted, non-overlapping `items` that meet [from, to), cut to it
// and made relative to `from`.
template<typename Item, typename MakeFormat>
QList<QTextLayout::FormatRange> rangesWithin(const QVector<Item> &items, int from, int to, MakeFormat makeFormat)
{
    QList<QTextLayout::FormatRange> ranges;
    auto it = std::upper_bound(items.cbegin(), items.cend(), from,
                               [](int position, const Item &item) { return position < item.start + item.length; });
    for (; it != items.cend() && it->start < to; ++it) {
        const int start = std::max(it->start, from);
        const int end = std::min(it->start + it->length, to);
        if (end > start)
            ranges << QTextLayout::FormatRange{start - from, end - start, makeFormat(*it)};
    }
    return ranges;
}

} // namespace

HighlightApplier::HighlightApplier(HighlightingTextView *view)
    : QObject(view)
    , m_view(view)
{
    m_sliceTimer.setSingleShot(true);
    m_sliceTimer.setInterval(0);
    connect(&m_sliceTimer, &QTimer::timeout, this, &HighlightApplier::applySlice);
    connect(view->document(), &QTextDocument::contentsChange, this, &HighlightApplier::followEdit);
}

void HighlightApplier::apply(std::shared_ptr<const HighlightingPass::Result> result, std::function<bool()> stillCurrent)
{
    // A result laid only in part leaves blocks of two results.
    if (m_result)
        cancel();
    stop();
    if (!result || !result->valid)
        return;
    m_result = std::move(result);
    m_stillCurrent = std::move(stillCurrent);
    m_formats.clear();
    for (const HighlightingPass::Style &style : m_result->styles)
        m_formats << formatOf(style);
    m_longestSliceNs = 0;
    const TextRange range = changedRange();
    m_from = range.location;
    m_to = range.end();
    if (range.length == 0) {
        finish();
        return;
    }
    m_next = m_view->document()->findBlock(m_from);
    applyVisibleBlocks();
    if (m_result)
        m_sliceTimer.start();
}

void HighlightApplier::cancel()
{
    stop();
    m_applied.reset();
}

void HighlightApplier::stop()
{
    m_sliceTimer.stop();
    m_result.reset();
    m_stillCurrent = nullptr;
    m_visibleFirst = m_afterVisible = QTextBlock();
}

// From the first to the last section of the new result that is not the
// applied result's at the same place (before the edits) or moved by them
// (after the edits); the whole text when nothing was applied whole.
TextRange HighlightApplier::changedRange() const
{
    using HighlightingPass::Section;
    const QVector<Section> &now = m_result->sections;
    const int length = now.isEmpty() ? 0 : now.last().end();
    if (!m_applied || now.isEmpty())
        return {0, length};
    const QVector<Section> &before = m_applied->sections;
    const int editedFrom = m_editedFrom < 0 ? length : m_editedFrom;
    const int editedTo = m_editedTo < 0 ? length : m_editedTo;
    const int shift = length - (before.isEmpty() ? 0 : before.last().end());
    qsizetype first = 0;
    while (first < now.size() && first < before.size() && now[first].colours == before[first].colours
           && now[first].start == before[first].start && now[first].end() <= editedFrom)
        ++first;
    qsizetype last = now.size() - 1;
    qsizetype lastBefore = before.size() - 1;
    while (last >= first && lastBefore >= 0 && now[last].colours == before[lastBefore].colours
           && now[last].start == before[lastBefore].start + shift && now[last].start >= editedTo) {
        --last;
        --lastBefore;
    }
    if (last < first)
        return {length, 0};
    return {now[first].start, now[last].end() - now[first].start};
}

void HighlightApplier::followEdit(int position, int charsRemoved, int charsAdded)
{
    // The block at the edit counts as edited even when only text went: the
    // text after a deletion joins a block whose formats were another's.
    const int editedEnd = position + std::max(charsAdded, 1);
    if (m_editedFrom < 0) {
        m_editedFrom = position;
        m_editedTo = editedEnd;
        return;
    }
    const int removedEnd = position + charsRemoved;
    const int shift = charsAdded - charsRemoved;
    m_editedFrom = std::min(m_editedFrom, position);
    m_editedTo = std::max(m_editedTo >= removedEnd ? m_editedTo + shift : position, editedEnd);
}

void HighlightApplier::finishNow()
{
    while (m_result) {
        m_sliceTimer.stop();
        applySlice();
    }
}

void HighlightApplier::applyBlock(const QTextBlock &block, int from)
{
    const int to = from + block.length() - 1;
    BlockFormatLayers *layers = m_view->formatLayers();
    layers->setBlockFormats(block, BlockFormatLayers::Highlighting,
                            rangesWithin(m_result->runs, from, to, [this](const HighlightingPass::StyledRun &run) {
                                return m_formats.value(run.style);
                            }));
    layers->setBlockFormats(block, BlockFormatLayers::Swatches,
                            rangesWithin(m_result->swatches, from, to, [](const HexColorSwatches::Swatch &swatch) {
                                return swatchFormat(swatch.color);
                            }));
}

void HighlightApplier::setBlockSwatches(const QTextBlock &block, const QVector<HexColorSwatches::Swatch> &swatches)
{
    const int from = block.position();
    const int to = from + block.length() - 1;
    m_view->formatLayers()->setBlockFormats(block, BlockFormatLayers::Swatches,
                                            rangesWithin(swatches, from, to, [](const HexColorSwatches::Swatch &swatch) {
                                                return swatchFormat(swatch.color);
                                            }));
    m_view->formatLayers()->markDirty(from, to + 1);
}

void HighlightApplier::applyVisibleBlocks()
{
    if (!m_stillCurrent()) {
        cancel();
        return;
    }
    QElapsedTimer timer;
    timer.start();
    const auto lines = m_view->visibleLineTops();
    QTextDocument *document = m_view->document();
    QTextBlock block = document->findBlockByNumber(lines.first().number - 1);
    if (block.position() < m_from)
        block = m_next;
    m_visibleFirst = block;
    const int from = block.position();
    int position = from;
    for (; block.isValid() && block.blockNumber() < lines.last().number && position < m_to; block = block.next()) {
        applyBlock(block, position);
        position += block.length();
    }
    m_afterVisible = block;
    if (m_visibleFirst == m_afterVisible)
        m_visibleFirst = m_afterVisible = QTextBlock();
    m_view->formatLayers()->markDirty(from, position);
    m_longestSliceNs = std::max(m_longestSliceNs, timer.nsecsElapsed());
}

// Blocks off screen: their layouts were dropped by the new formats and are
// laid out again when they come into view, so they need no repaint now.
void HighlightApplier::markOffScreenDirty(int from, int to)
{
    if (from >= to)
        return;
    const QTextBlock top = m_view->document()->findBlockByNumber(m_view->topVisibleLine() - 1);
    const int screenFrom = top.position();
    const int screenTo = screenFrom + 400 * 200; // generously more than a screenful
    const bool onScreen = from < screenTo && to > screenFrom;
    const QSignalBlocker quiet(onScreen ? nullptr : m_view->document()->documentLayout());
    m_view->formatLayers()->markDirty(from, to);
}

void HighlightApplier::applySlice()
{
    if (!m_result)
        return;
    if (!m_stillCurrent()) {
        cancel();
        return;
    }
    QElapsedTimer timer;
    timer.start();
    const qint64 budgetNs = qint64(sliceBudgetMs) * 1000 * 1000;
    int from = m_next.isValid() ? m_next.position() : 0;
    int position = from;
    int count = 0;
    while (m_next.isValid() && position < m_to) {
        if (m_next == m_visibleFirst) {
            // The screen was done first.
            markOffScreenDirty(from, position);
            m_next = m_afterVisible;
            from = position = m_next.isValid() ? m_next.position() : 0;
            continue;
        }
        applyBlock(m_next, position);
        position += m_next.length();
        m_next = m_next.next();
        if (++count % 8 == 0 && timer.nsecsElapsed() > budgetNs)
            break;
    }
    markOffScreenDirty(from, position);
    m_longestSliceNs = std::max(m_longestSliceNs, timer.nsecsElapsed());
    if (m_next.isValid() && position < m_to)
        m_sliceTimer.start();
    else
        finish();
}

void HighlightApplier::finish()
{
    m_applied = m_result;
    m_editedFrom = m_editedTo = -1;
    stop();
    Q_EMIT finished();
}
