#include "editor/BlockRepaintLayout.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

BlockRepaintLayout::BlockRepaintLayout(QTextDocument *document)
    : QPlainTextDocumentLayout(document)
    , m_blockCount(document->blockCount())
{
}

void BlockRepaintLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument *doc = document();
    const int blockCount = doc->blockCount();
    const QTextBlock block = doc->findBlock(from);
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
