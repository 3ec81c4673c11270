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
    // A result laid only in part is for the same text (an edit stops it):
    // what it laid stays known.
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
    m_sweptTo = m_from;
    m_visibleFrom = m_visibleTo = m_from;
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
    m_result.reset();
    stop();
    m_laid.clear();
}

void HighlightApplier::stop()
{
    if (m_result)
        keepLaidProgress();
    m_sliceTimer.stop();
    m_result.reset();
    m_stillCurrent = nullptr;
    m_visibleFirst = m_afterVisible = QTextBlock();
}

// What a lay cut short leaves over the text: the result's sections that lie
// wholly in what it laid, and the sections known before that it did not touch.
void HighlightApplier::keepLaidProgress()
{
    using HighlightingPass::Section;
    const auto laid = [this](const Section &section) {
        const auto within = [&section](int from, int to) { return section.start >= from && section.end() <= to; };
        return within(m_from, m_sweptTo) || within(m_visibleFrom, m_visibleTo);
    };
    const auto touched = [this](const Section &section) {
        const auto meets = [&section](int from, int to) { return from < to && section.start < to && section.end() > from; };
        return meets(m_from, m_sweptTo) || meets(m_visibleFrom, m_visibleTo);
    };
    QVector<Section> kept;
    for (const Section &section : std::as_const(m_result->sections)) {
        if (laid(section))
            kept << section;
    }
    for (const Section &section : std::as_const(m_laid)) {
        if (!touched(section))
            kept << section;
    }
    std::sort(kept.begin(), kept.end(), [](const Section &a, const Section &b) { return a.start < b.start; });
    m_laid = std::move(kept);
}

// From the first to the last section of the new result whose colours do not
// lie at its place already; the whole text when nothing is known to lie there.
// Both lists are sorted, so each end is walked once.
TextRange HighlightApplier::changedRange() const
{
    using HighlightingPass::Section;
    const QVector<Section> &now = m_result->sections;
    const int length = now.isEmpty() ? 0 : now.last().end();
    qsizetype first = 0;
    for (qsizetype laid = 0; first < now.size(); ++first) {
        while (laid < m_laid.size() && m_laid[laid].start < now[first].start)
            ++laid;
        if (laid == m_laid.size() || m_laid[laid].start != now[first].start
            || m_laid[laid].colours != now[first].colours)
            break;
    }
    if (first == now.size())
        return {length, 0};
    qsizetype last = now.size() - 1;
    for (qsizetype laid = m_laid.size() - 1; last > first; --last) {
        while (laid >= 0 && m_laid[laid].start > now[last].start)
            --laid;
        if (laid < 0 || m_laid[laid].start != now[last].start || m_laid[laid].colours != now[last].colours)
            break;
    }
    return {now[first].start, now[last].end() - now[first].start};
}

// An edit stops the lay under way (its result is for the old text) and
// forgets the sections it touched; those after it move along. The block at
// the edit counts as touched even when only text went: the text after a
// deletion joins a block whose formats were another's.
void HighlightApplier::followEdit(int position, int charsRemoved, int charsAdded)
{
    using HighlightingPass::Section;
    stop();
    // A section that ends in a line break ends before the block at the edit.
    const auto before = [position](const Section &section) {
        const int end = section.end();
        return end < position || (end == position && section.colours->text.endsWith(QLatin1Char('\n')));
    };
    const auto after = std::upper_bound(m_laid.cbegin(), m_laid.cend(), position + charsRemoved,
                                        [](int from, const Section &section) { return from < section.start; });
    auto touched = after;
    while (touched != m_laid.cbegin() && !before(*(touched - 1)))
        --touched;
    const qsizetype kept = touched - m_laid.cbegin();
    m_laid.erase(touched, after);
    const int shift = charsAdded - charsRemoved;
    if (shift != 0) {
        for (auto it = m_laid.begin() + kept; it != m_laid.end(); ++it)
            it->start += shift;
    }
}

void HighlightApplier::finishNow()
{
    while (m_result) {
        m_sliceTimer.stop();
        applySlice();
    }
}

bool HighlightApplier::applyBlock(const QTextBlock &block, int from)
{
    const int to = from + block.length() - 1;
    BlockFormatLayers *layers = m_view->formatLayers();
    const bool colours =
        layers->setBlockFormats(block, BlockFormatLayers::Highlighting,
                                rangesWithin(m_result->runs, from, to, [this](const HighlightingPass::StyledRun &run) {
                                    return m_formats.value(run.style);
                                }));
    const bool swatches =
        layers->setBlockFormats(block, BlockFormatLayers::Swatches,
                                rangesWithin(m_result->swatches, from, to, [](const HexColorSwatches::Swatch &swatch) {
                                    return swatchFormat(swatch.color);
                                }));
    return colours || swatches;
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
    m_visibleFrom = block.position();
    int position = m_visibleFrom;
    // Each block is redrawn as soon as it is laid: the formats of blocks laid
    // together reach the view as one change, which repaints all of it.
    for (; block.isValid() && block.blockNumber() < lines.last().number && position < m_to; block = block.next()) {
        // A block whose formats stayed keeps its layout: laying out a long
        // line again costs far more than comparing its formats.
        if (applyBlock(block, position))
            m_view->formatLayers()->markDirty(position, position + block.length());
        position += block.length();
    }
    m_afterVisible = block;
    m_visibleTo = position;
    if (m_visibleFirst == m_afterVisible)
        m_visibleFirst = m_afterVisible = QTextBlock();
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
        // Edits stop a lay as they come; a text changed without one is
        // unknown ground.
        cancel();
        return;
    }
    QElapsedTimer timer;
    timer.start();
    int position = m_next.isValid() ? m_next.position() : 0;
    // The blocks whose formats changed, from the first to the last.
    int changedFrom = position;
    int changedTo = position;
    int count = 0;
    while (m_next.isValid() && position < m_to) {
        if (m_next == m_visibleFirst) {
            // The screen was done first.
            markOffScreenDirty(changedFrom, changedTo);
            m_next = m_afterVisible;
            position = m_next.isValid() ? m_next.position() : 0;
            changedFrom = changedTo = position;
            m_sweptTo = std::max(m_sweptTo, m_visibleTo);
            continue;
        }
        if (applyBlock(m_next, position)) {
            if (changedFrom == changedTo)
                changedFrom = position;
            changedTo = position + m_next.length();
        }
        position += m_next.length();
        m_next = m_next.next();
        m_sweptTo = position;
        if (++count % 8 == 0 && timer.nsecsElapsed() >= m_sliceBudgetNs)
            break;
    }
    markOffScreenDirty(changedFrom, changedTo);
    m_longestSliceNs = std::max(m_longestSliceNs, timer.nsecsElapsed());
    if (m_next.isValid() && position < m_to)
        m_sliceTimer.start();
    else
        finish();
}

void HighlightApplier::finish()
{
    // Every section of the result lies over the text now: those outside the
    // range laid were there already, those inside take the place of what the
    // list held there.
    using HighlightingPass::Section;
    const QVector<Section> &now = m_result->sections;
    const auto byStart = [](const Section &section, int start) { return section.start < start; };
    const auto laidFrom = std::lower_bound(m_laid.cbegin(), m_laid.cend(), m_from, byStart);
    const auto laidTo = std::lower_bound(laidFrom, m_laid.cend(), m_to, byStart);
    const auto nowFrom = std::lower_bound(now.cbegin(), now.cend(), m_from, byStart);
    const auto nowTo = std::lower_bound(nowFrom, now.cend(), m_to, byStart);
    const qsizetype at = laidFrom - m_laid.cbegin();
    m_laid.erase(laidFrom, laidTo);
    m_laid.insert(at, nowTo - nowFrom, Section());
    std::copy(nowFrom, nowTo, m_laid.begin() + at);
    m_result.reset();
    stop();
    Q_EMIT finished();
}
