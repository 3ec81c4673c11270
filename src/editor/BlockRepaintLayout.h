#pragma once

#include <QPlainTextDocumentLayout>
#include <QTextLayout>

// The plain text layout, but a change inside one block that keeps the block
// count repaints only that block (or everything below it too when its number
// of lines changed).
// Qt's own layout counts removed and added characters together when it finds
// the changed blocks, so re-colouring a block (new formats on its layout, a
// spelling underline) or typing a key in a coloured block looked like a change
// reaching into the next blocks, and the whole visible text was repainted.
//
// A long block keeps what its layout worked out (shaped glyphs, character
// properties) after laying out: the caret is placed and drawn on it after
// every key, and each of those would work the whole block out again. Its
// text is drawn without shaping (no ligatures or kerning), which halves what
// laying it out costs; a change in it lays it out once instead of twice.
class BlockRepaintLayout : public QPlainTextDocumentLayout
{
    Q_OBJECT

public:
    explicit BlockRepaintLayout(QTextDocument *document);

    // The formats a block's layout is given for `ranges` (a long block's
    // face first, under them).
    static QList<QTextLayout::FormatRange> layoutFormats(const QTextBlock &block,
                                                         QList<QTextLayout::FormatRange> ranges);

    QRectF blockBoundingRect(const QTextBlock &block) const override;

    // A block so long that laying it out takes the better part of a second
    // (hundreds of thousands of characters).
    static bool isHugeBlock(const QTextBlock &block);

    // While held, a block of hundreds of thousands of characters is not laid
    // out but given the height its characters would about take: a view not
    // yet shown has no width of its own, and each layout of such a block
    // before the view's final width (the view's first size, then its size
    // with the scroll bar the text needs) costs seconds for nothing.
    void setHoldHugeBlocks(bool hold);

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    static bool isHeldBlock(const QTextBlock &block);
    QRectF heldBlockRect(const QTextBlock &block) const;

    int m_blockCount;
    bool m_holdHugeBlocks = false;
};
