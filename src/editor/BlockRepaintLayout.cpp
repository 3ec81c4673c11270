#include "editor/BlockRepaintLayout.h"

#include "editor/DocumentTextMirror.h"

#include "platform/MemoryRelease.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <utility>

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
    connect(document, &QTextDocument::contentsChange, this, [this](int from, int removed, int added) {
        m_edit = Edit{from, removed, added};
    });
}

BlockRepaintLayout::TableScope::TableScope(const BlockRepaintLayout *layout, int topBlock, int topLine)
    : m_layout(const_cast<BlockRepaintLayout *>(layout))
{
    if (!m_layout)
        return;
    ++m_layout->m_servingTable;
    m_outerTopBlock = m_layout->m_servedTopBlock;
    m_outerTopLine = m_layout->m_servedTopLine;
    // A scope inside another keeps the outer one's view unless it has its own.
    if (topBlock >= 0) {
        m_layout->m_servedTopBlock = topBlock;
        m_layout->m_servedTopLine = topLine;
    }
}

BlockRepaintLayout::TableScope::~TableScope()
{
    if (!m_layout)
        return;
    --m_layout->m_servingTable;
    m_layout->m_servedTopBlock = m_outerTopBlock;
    m_layout->m_servedTopLine = m_outerTopLine;
}

qreal BlockRepaintLayout::viewWidth() const
{
    // The width the view gave; wrapped lines are never wider.
    return frameBoundingRect(nullptr).width();
}

WrappedLineTable::Setup BlockRepaintLayout::lineSetup(const QTextBlock &block) const
{
    // As the plain text layout lays a block out.
    QTextDocument *doc = document();
    const qreal margin = doc->documentMargin();
    WrappedLineTable::Setup setup;
    setup.option = doc->defaultTextOption();
    setup.font = doc->defaultFont();
    setup.lineWidth = m_tableLineWidth;
    setup.left = margin;
    setup.formats = block.layout()->formats();
    setup.text = [doc, position = block.position()](int start, int end) {
        return DocumentTextMirror::range(doc, position + start, position + end);
    };
    return setup;
}

bool BlockRepaintLayout::tableSetupIsCurrent() const
{
    // A change of the font, the margin or how lines wrap reaches the layout
    // as a change of no text: the lines are no longer those of the table.
    const QTextDocument *doc = document();
    const QTextOption option = doc->defaultTextOption();
    return m_tableWidth == viewWidth() && m_tableFont == doc->defaultFont() && m_tableMargin == doc->documentMargin()
           && m_tableOption.wrapMode() == option.wrapMode() && m_tableOption.alignment() == option.alignment()
           && m_tableOption.textDirection() == option.textDirection() && m_tableOption.flags() == option.flags()
           && m_tableOption.tabStopDistance() == option.tabStopDistance()
           && !(option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators);
}

void BlockRepaintLayout::takeLines(const QTextBlock &block)
{
    m_table.take(*block.layout(), block.length() - 1);
    m_tableBlock = block;
    m_tableFont = document()->defaultFont();
    m_tableOption = document()->defaultTextOption();
    m_tableMargin = document()->documentMargin();
    m_tableWidth = viewWidth();
    m_tableLineWidth = block.layout()->lineAt(0).width();
    m_tableFormats = block.layout()->formats();
}

void BlockRepaintLayout::dropTable()
{
    m_table.clear();
    m_tableFormats.clear();
    m_tableBlock = QTextBlock();
    m_waiting = false;
}

bool BlockRepaintLayout::tableIsCurrent(const QTextBlock &block) const
{
    return block == m_tableBlock && !m_table.isEmpty() && m_table.textLength() == block.length() - 1 && tableSetupIsCurrent();
}

QRectF BlockRepaintLayout::tableRect(const QTextBlock &block) const
{
    if (!block.isVisible())
        return QRectF();
    qreal height = m_table.height();
    if (block.blockNumber() == m_servedTopBlock && m_servedTopLine > 0)
        height -= m_table.lineTop(std::min(m_servedTopLine, m_table.lineCount() - 1));
    QRectF rect(0, 0, viewWidth(), height);
    if (!block.next().isValid())
        rect.adjust(0, 0, 0, document()->documentMargin());
    return rect;
}

bool BlockRepaintLayout::followInTable(const QTextBlock &block, const Edit &edit)
{
    const int length = block.length() - 1;
    if (m_holdHugeBlocks || !isHugeBlock(block) || block != m_tableBlock || m_table.isEmpty() || !tableSetupIsCurrent())
        return false;
    // The text's own change (none for a change of formats), cut to the
    // block's text: an edit is at times reported up to the separator after.
    int from = 0;
    int removed = 0;
    int added = 0;
    if (edit.from >= 0) {
        from = edit.from - block.position();
        removed = edit.removed;
        added = edit.added;
        const int beyond = from + removed - m_table.textLength();
        if (beyond > 0 && added >= beyond) {
            removed -= beyond;
            added -= beyond;
        }
    }
    if (from < 0 || removed < 0 || added < 0 || from + added > length || m_table.textLength() + added - removed != length)
        return false;
    const QList<QTextLayout::FormatRange> formats = block.layout()->formats();
    const auto [formatFrom, formatTo] = WrappedLineTable::measuredFormatChange(m_tableFormats, formats, from, removed, added);
    // The stretch to lay out again covers both, as text replaced by itself
    // where only formats changed.
    const int delta = added - removed;
    int start = from;
    int end = from + added;
    if (formatTo > formatFrom) {
        if (removed == 0 && added == 0) {
            start = formatFrom;
            end = formatTo;
        } else {
            start = std::min(start, formatFrom);
            end = std::max(end, std::min(formatTo, length));
        }
    }
    if ((removed > 0 || added > 0 || formatTo > formatFrom)
        && !m_table.follow(start, end - start - delta, end - start, lineSetup(block))) {
        dropTable();
        return false;
    }
    m_tableFormats = formats;
    // A change of formats alone leaves the block its old lines.
    block.layout()->clearLayout();
    m_waiting = true;
    const int linesBefore = block.lineCount();
    const_cast<QTextBlock &>(block).setLineCount(block.isVisible() ? m_table.lineCount() : 0);
    TableScope scope(this);
    if (block.lineCount() != linesBefore) {
        Q_EMIT documentSizeChanged(documentSize());
        Q_EMIT update();
    } else {
        Q_EMIT updateBlock(block);
    }
    return true;
}

void BlockRepaintLayout::layOutWaitingBlock()
{
    if (!m_waiting)
        return;
    m_waiting = false;
    const QTextBlock block = m_tableBlock;
    if (!block.isValid())
        return;
    block.layout()->clearLayout();
    blockBoundingRect(block);
    // While it waited, the scroll range counted none of its lines as shown.
    // Told once the caller is done: the layout is often asked for by the
    // view in the middle of placing its lines.
    QMetaObject::invokeMethod(
        this,
        [this] {
            Q_EMIT documentSizeChanged(documentSize());
            Q_EMIT update();
        },
        Qt::QueuedConnection);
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
    if (m_waiting && block == m_tableBlock) {
        if (m_servingTable > 0 && tableIsCurrent(block))
            return tableRect(block);
        const_cast<BlockRepaintLayout *>(this)->layOutWaitingBlock();
    }
    keepLayoutWorkOfLongBlock(block);
    if (m_holdHugeBlocks && isHeldBlock(block))
        return heldBlockRect(block);
    const bool laidOut = !block.isValid() || block.layout()->lineCount() > 0;
    const QRectF rect = QPlainTextDocumentLayout::blockBoundingRect(block);
    if (!laidOut && isHugeBlock(block) && block.layout()->lineCount() > 0)
        const_cast<BlockRepaintLayout *>(this)->takeLines(block);
    return rect;
}

void BlockRepaintLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    const Edit edit = std::exchange(m_edit, Edit());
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
    if (withinBlock && nextKept && followInTable(block, edit))
        return;
    // Any other change to the block of the table leaves its lines unknown.
    if (m_tableBlock.isValid() && (!withinBlock || block == m_tableBlock))
        dropTable();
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
