#pragma once

#include "editor/HighlightingPass.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTimer>

#include <functional>
#include <memory>

class HighlightingTextView;

// Lays a highlighting result over the text view's blocks without holding up
// typing: the blocks on screen first, then the rest in slices of a few
// milliseconds between events. A result is dropped as soon as the text it was
// computed for has changed. The applier remembers which sections' colours lie
// over the text (an edit forgets those it touched, a lay cut short keeps what it
// laid), and lays a result only from its first to its last section that does
// not lie there already: typing in pauses shorter than a whole lay still
// converges instead of starting over every time.
class HighlightApplier : public QObject
{
    Q_OBJECT

public:
    explicit HighlightApplier(HighlightingTextView *view);

    // `stillCurrent` tells, before every slice, whether the text is still the one
    // the result was made for.
    void apply(std::shared_ptr<const HighlightingPass::Result> result, std::function<bool()> stillCurrent);
    // Stops laying a result; the next one is laid over the whole text.
    void cancel();
    bool isApplying() const { return m_result != nullptr; }
    // Applies whatever is left at once (tests and benchmarks).
    void finishNow();
    // Applies the next slice at once (tests).
    void applyNextSlice() { applySlice(); }

    // Slice budget in milliseconds.
    static constexpr int sliceBudgetMs = 4;
    // A budget of 0 lays eight blocks a slice (tests).
    void setSliceBudgetNs(qint64 budget) { m_sliceBudgetNs = budget; }
    // The longest slice of the last result, for the benchmarks.
    qint64 longestSliceNs() const { return m_longestSliceNs; }

    // The swatches of one block, recomputed (a caret move with collapsed swatches).
    void setBlockSwatches(const QTextBlock &block, const QVector<HexColorSwatches::Swatch> &swatches);

Q_SIGNALS:
    void finished();

private:
    void stop();
    void keepLaidProgress();
    TextRange changedRange() const;
    void followEdit(int position, int charsRemoved, int charsAdded);
    void applyVisibleBlocks();
    void applySlice();
    // True when the block's formats changed.
    bool applyBlock(const QTextBlock &block, int position);
    void markOffScreenDirty(int from, int to);
    void finish();

    HighlightingTextView *m_view;
    std::shared_ptr<const HighlightingPass::Result> m_result;
    std::function<bool()> m_stillCurrent;
    QVector<QTextCharFormat> m_formats;
    // The sections whose colours lie over the text, at their places in the
    // text as it is now; sorted, not overlapping.
    QVector<HighlightingPass::Section> m_laid;
    int m_from = 0; // the range the result being laid covers
    int m_to = 0;
    // What of it is laid: from m_from to m_sweptTo, and the screen's blocks.
    int m_sweptTo = 0;
    int m_visibleFrom = 0;
    int m_visibleTo = 0;
    QTextBlock m_next; // next block of the background sweep
    QTextBlock m_visibleFirst; // the blocks of the screen, done first
    QTextBlock m_afterVisible;
    QTimer m_sliceTimer;
    qint64 m_longestSliceNs = 0;
    qint64 m_sliceBudgetNs = qint64(sliceBudgetMs) * 1000 * 1000;
};
