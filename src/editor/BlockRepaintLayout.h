#pragma once

#include "editor/WrappedLineTable.h"

#include <QFont>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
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
//
// A block of hundreds of thousands of characters keeps where its lines start
// in a table. Edited, it is not laid out again: the table follows the edit,
// and the view draws the lines it shows from it. Whatever else asks for the
// block's geometry (the caret's moves, a click, a scroll, Qt's own paths)
// has it laid out first. It is never laid out on a timer, when typing
// pauses: that takes hundreds of milliseconds, and a key that came meanwhile
// (the next paste, an undo) would wait for all of it.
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

    // The huge block whose layout waits since it was edited (invalid when
    // none), and its lines.
    QTextBlock waitingBlock() const { return m_waiting ? m_tableBlock : QTextBlock(); }
    const WrappedLineTable &waitingLines() const { return m_table; }
    // How the block's lines are laid out (text, formats, width, options).
    WrappedLineTable::Setup lineSetup(const QTextBlock &block) const;
    // Lays the waiting block out now (a no-op when none waits).
    void layOutWaitingBlock();

    // While one lives, the waiting block's geometry comes from its table
    // instead of a layout: for drawing the view and placing its caret and
    // line numbers. With the view's top block and the first of its lines
    // shown, a waiting block at the top measures from that line down, as the
    // view places the blocks below it.
    class TableScope
    {
    public:
        explicit TableScope(const BlockRepaintLayout *layout, int topBlock = -1, int topLine = 0);
        ~TableScope();
        TableScope(const TableScope &) = delete;
        TableScope &operator=(const TableScope &) = delete;

    private:
        BlockRepaintLayout *m_layout;
        int m_outerTopBlock = -1;
        int m_outerTopLine = 0;
    };

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    struct Edit
    {
        int from = -1;
        int removed = 0;
        int added = 0;
    };
    bool followInTable(const QTextBlock &block, const Edit &edit);
    bool tableIsCurrent(const QTextBlock &block) const;
    bool tableSetupIsCurrent() const;
    QRectF tableRect(const QTextBlock &block) const;
    void takeLines(const QTextBlock &block);
    void dropTable();
    qreal viewWidth() const;

    static bool isHeldBlock(const QTextBlock &block);
    QRectF heldBlockRect(const QTextBlock &block) const;

    int m_blockCount;
    bool m_holdHugeBlocks = false;

    WrappedLineTable m_table;
    QTextBlock m_tableBlock;
    qreal m_tableWidth = 0;
    qreal m_tableLineWidth = 0;
    QFont m_tableFont;
    QTextOption m_tableOption;
    qreal m_tableMargin = 0;
    bool m_waiting = false;
    int m_servingTable = 0;
    int m_servedTopBlock = -1;
    int m_servedTopLine = 0;
    // The formats the table's lines were laid out with.
    QList<QTextLayout::FormatRange> m_tableFormats;
    // The edit the document reported last, as it was: the report that
    // reaches the layout has the block's whole length added whenever a
    // block's formats were set (which any edit of a coloured block does).
    Edit m_edit;
};
