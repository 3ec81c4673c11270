#pragma once

#include <QPlainTextDocumentLayout>

// The plain text layout, but a change inside one block that keeps the block
// count repaints only that block (or everything below it too when its number
// of lines changed).
// Qt's own layout counts removed and added characters together when it finds
// the changed blocks, so re-colouring a block (new formats on its layout, a
// spelling underline) or typing a key in a coloured block looked like a change
// reaching into the next blocks, and the whole visible text was repainted.
class BlockRepaintLayout : public QPlainTextDocumentLayout
{
    Q_OBJECT

public:
    explicit BlockRepaintLayout(QTextDocument *document);

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    int m_blockCount;
};
