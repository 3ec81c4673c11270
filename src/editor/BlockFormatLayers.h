#pragma once

#include <QList>
#include <QObject>
#include <QTextBlock>
#include <QTextLayout>

class QTextDocument;

// Colours and underlines drawn over the editor's text without touching the
// document: each block keeps its ranges per layer and hands their union to its
// layout (QTextLayout::setFormats). Nothing here enters the undo history or
// changes the characters; overlapping ranges of two layers merge when drawn.
class BlockFormatLayers : public QObject
{
    Q_OBJECT

public:
    // In drawing order: a later layer wins where two set the same property.
    enum Layer { Highlighting = 0, Swatches = 1, Spelling = 2 };
    static constexpr int layerCount = 3;

    explicit BlockFormatLayers(QTextDocument *document);

    QTextDocument *document() const { return m_document; }

    // Replaces one layer's ranges of a block (offsets within the block) and
    // hands the union to its layout. The caller marks the blocks dirty when a
    // batch is done, so one relayout covers many blocks, and before control
    // returns to the event loop: QTextDocument otherwise folds the pending
    // range into the next edit's change report.
    // True when the layer's ranges changed (and so the block's layout).
    bool setBlockFormats(const QTextBlock &block, Layer layer, QList<QTextLayout::FormatRange> ranges);
    QList<QTextLayout::FormatRange> blockFormats(const QTextBlock &block, Layer layer) const;

    // Drops one text property (such as the foreground brush) from every range
    // of a layer, over the whole document.
    void removeProperty(Layer layer, int property);

    // Asks the view to redraw [from, to) (a no-op for an empty range).
    void markDirty(int from, int to);

private:
    void followEdit(int position, int charsRemoved, int charsAdded);

    QTextDocument *m_document;
};
