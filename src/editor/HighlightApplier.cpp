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
}

void HighlightApplier::apply(std::shared_ptr<const HighlightingPass::Result> result, std::function<bool()> stillCurrent)
{
    cancel();
    if (!result || !result->valid)
        return;
    m_result = std::move(result);
    m_stillCurrent = std::move(stillCurrent);
    m_formats.clear();
    for (const HighlightingPass::Style &style : m_result->styles)
        m_formats << formatOf(style);
    m_longestSliceNs = 0;
    m_next = m_view->document()->begin();
    applyVisibleBlocks();
    if (m_result)
        m_sliceTimer.start();
}

void HighlightApplier::cancel()
{
    m_sliceTimer.stop();
    m_result.reset();
    m_stillCurrent = nullptr;
    m_visibleFirst = m_afterVisible = QTextBlock();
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
    m_visibleFirst = document->findBlockByNumber(lines.first().number - 1);
    QTextBlock block = m_visibleFirst;
    const int from = block.position();
    int position = from;
    for (; block.isValid() && block.blockNumber() < lines.last().number; block = block.next()) {
        applyBlock(block, position);
        position += block.length();
    }
    m_afterVisible = block;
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
    while (m_next.isValid()) {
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
    if (m_next.isValid())
        m_sliceTimer.start();
    else
        finish();
}

void HighlightApplier::finish()
{
    cancel();
    Q_EMIT finished();
}
