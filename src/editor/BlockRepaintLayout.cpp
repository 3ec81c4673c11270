#include "editor/BlockRepaintLayout.h"

#include "platform/MemoryRelease.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// Longer blocks keep their layout's work: a few times the block's length in
// memory, against working a megabyte line out four times per key.
constexpr int kLongBlock = 10000;
// Laying out a block this long takes buffers larger than any the C library
// keeps for reuse by default (about 35 bytes per character): each layout,
// that is each key, would have them mapped and filled in afresh.
constexpr int kHugeBlock = 500000;

bool isLongBlockFace(const QTextLayout::FormatRange &range)
{
    return range.format.hasProperty(QTextFormat::FontStyleStrategy);
}

void keepLayoutWorkOfLongBlock(const QTextBlock &block)
{
    if (!block.isValid() || block.length() <= kLongBlock)
        return;
    if (block.length() > kHugeBlock)
        MemoryRelease::keepLargeAllocationsInHeap();
    QTextLayout *layout = block.layout();
    if (!layout->cacheEnabled())
        layout->setCacheEnabled(true);
    // The face's range follows the block's length; Qt does not move a
    // layout's ranges with edits.
    const QList<QTextLayout::FormatRange> formats = layout->formats();
    if (formats.isEmpty() || !isLongBlockFace(formats.first()) || formats.first().length != block.length() - 1)
        layout->setFormats(BlockRepaintLayout::layoutFormats(block, formats));
}

} // namespace

QList<QTextLayout::FormatRange> BlockRepaintLayout::layoutFormats(const QTextBlock &block,
                                                                  QList<QTextLayout::FormatRange> ranges)
{
    if (!ranges.isEmpty() && isLongBlockFace(ranges.first()))
        ranges.removeFirst();
    if (block.length() > kLongBlock) {
        QTextCharFormat face;
        face.setFontStyleStrategy(QFont::PreferNoShaping);
        ranges.prepend(QTextLayout::FormatRange{0, block.length() - 1, face});
    }
    return ranges;
}

BlockRepaintLayout::BlockRepaintLayout(QTextDocument *document)
    : QPlainTextDocumentLayout(document)
    , m_blockCount(document->blockCount())
{
}

void BlockRepaintLayout::setHoldHugeBlocks(bool hold)
{
    if (m_holdHugeBlocks == hold)
        return;
    m_holdHugeBlocks = hold;
    // Laid out where they are next measured or drawn, at the width then.
    if (!hold)
        Q_EMIT update();
}

bool BlockRepaintLayout::isHugeBlock(const QTextBlock &block)
{
    return block.isValid() && block.length() > kHugeBlock;
}

bool BlockRepaintLayout::isHeldBlock(const QTextBlock &block)
{
    return isHugeBlock(block) && block.isVisible() && block.layout()->lineCount() == 0;
}

QRectF BlockRepaintLayout::heldBlockRect(const QTextBlock &block) const
{
    // About as many lines as the characters take in a wide view: far more
    // than any view shows, so the scroll bar the view will need is there
    // before the block is laid out.
    constexpr int charactersPerLine = 120;
    const int lines = block.length() / charactersPerLine + 1;
    if (block.lineCount() != lines) {
        const int before = document()->lineCount();
        const_cast<QTextBlock &>(block).setLineCount(lines);
        if (document()->lineCount() != before)
            Q_EMIT const_cast<BlockRepaintLayout *>(this)->documentSizeChanged(documentSize());
    }
    QRectF rect(0, 0, documentSize().width(), lines * QFontMetricsF(document()->defaultFont()).lineSpacing());
    if (!block.next().isValid())
        rect.adjust(0, 0, 0, document()->documentMargin());
    return rect;
}

QRectF BlockRepaintLayout::blockBoundingRect(const QTextBlock &block) const
{
    keepLayoutWorkOfLongBlock(block);
    if (m_holdHugeBlocks && isHeldBlock(block))
        return heldBlockRect(block);
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}

void BlockRepaintLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument *doc = document();
    const int blockCount = doc->blockCount();
    const QTextBlock block = doc->findBlock(from);
    keepLayoutWorkOfLongBlock(block);
    // After the change, [from, from + charsAdded) is what changed. With the
    // block count kept and that range inside one block, the blocks around it
    // are the same as before, unless a line end was replaced by another one
    // (then the next block is a new one that was never laid out).
    const int changedEnd = from + std::max(charsAdded, 1);
    const bool withinBlock = blockCount == m_blockCount && block.isValid() && changedEnd <= block.position() + block.length();
    const QTextBlock next = withinBlock ? block.next() : QTextBlock();
    const bool nextKept = !next.isValid() || (next.layout() && next.layout()->lineCount() > 0);
    m_blockCount = blockCount;
    if (!withinBlock || !nextKept) {
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
        return;
    }
    if (m_holdHugeBlocks && block.length() > kHugeBlock) {
        block.layout()->clearLayout();
        heldBlockRect(block);
        Q_EMIT update();
        return;
    }
    if (block.length() > kLongBlock) {
        // The plain layout measures the changed block before laying it out
        // and after: with its lines dropped by the edit, that lays it out
        // twice, which a long block feels on every key. Laid out once here.
        const int linesBefore = block.lineCount();
        block.layout()->clearLayout();
        blockBoundingRect(block);
        if (block.lineCount() != linesBefore) {
            Q_EMIT documentSizeChanged(documentSize());
            Q_EMIT update();
        } else {
            Q_EMIT updateBlock(block);
        }
        return;
    }
    // An edit such as an undo has dropped the block's layout before we are
    // told: the plain layout then measures the block only as it is now, finds
    // its height unchanged and repaints that block alone, leaving the lines
    // below drawn where they were. The document keeps the block's line count
    // from its last layout; a change there moves everything below it.
    const int linesBefore = block.lineCount();
    QPlainTextDocumentLayout::documentChanged(from, 0, changedEnd - from);
    if (block.lineCount() != linesBefore) {
        Q_EMIT documentSizeChanged(documentSize());
        Q_EMIT update();
    }
}
