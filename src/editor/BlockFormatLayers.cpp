/*
 * Stores coloured and underlined text ranges per block and layer, and passes them to the block's
 * layout joined into one list. Setting a layer or removing a property edits the stored ranges
 * first, then pushes the whole block again, since the layout holds a merged copy and not the
 * layers. After an edit inside one block, the stored ranges are moved along with the text and
 * pushed too. Setting formats marks nothing dirty; that is left to the caller.
 */
#include "editor/BlockFormatLayers.h"

#include "editor/BlockRepaintLayout.h"

#include <QTextDocument>

#include <array>

namespace {

class BlockFormatData : public QTextBlockUserData
{
public:
    // Indexed by the Layer enum, whose values must stay below layerCount.
    std::array<QList<QTextLayout::FormatRange>, BlockFormatLayers::layerCount> layers;
};

BlockFormatData *dataOf(const QTextBlock &block)
{
    // The cast is unchecked, so this class must be the sole setter of user data on the document's
    // blocks.
    return static_cast<BlockFormatData *>(block.userData());
}

void pushToLayout(const QTextBlock &block, const BlockFormatData &data)
{
    QList<QTextLayout::FormatRange> all;
    // Layer order matters: later ranges win where two set the same property.
    for (const auto &layer : data.layers)
        all += layer;
    block.layout()->setFormats(BlockRepaintLayout::layoutFormats(block, std::move(all)));
}

// Moves ranges of one block after an edit inside it: ranges after the edit
// shift, a range the edit falls into grows or shrinks with it (typed text takes
// the colour around it until the next pass recolours).
void shiftRanges(QList<QTextLayout::FormatRange> &ranges, int offset, int removed, int added, int blockLength)
{
    const int removedEnd = offset + removed;
    // With offset 6, removed 2 and added 1, position 10 becomes 9, while 7, inside the removed
    // text, becomes 7, the end of the new text.
    const auto moved = [&](int position) { return position >= removedEnd ? position + added - removed : offset + added; };
    QList<QTextLayout::FormatRange> kept;
    kept.reserve(ranges.size());
    for (QTextLayout::FormatRange range : ranges) {
        int start = range.start;
        int end = range.start + range.length;
        // Typing one character at 5 stretches a range 2 to 5 into 2 to 6; a range starting at 5
        // shifts instead.
        if (start < offset && end >= offset) {
            end = moved(end); // covers the character before the edit: the typed text joins it
        } else if (start >= offset) {
            start = moved(start);
            end = moved(end);
        }
        start = std::clamp(start, 0, blockLength);
        end = std::clamp(end, start, blockLength);
        // A range whose text was wholly removed has collapsed to nothing and is dropped.
        if (end > start) {
            range.start = start;
            range.length = end - start;
            kept << range;
        }
    }
    ranges = kept;
}

} // namespace

BlockFormatLayers::BlockFormatLayers(QTextDocument *document)
    : QObject(document)
    , m_document(document)
{
    connect(document, &QTextDocument::contentsChange, this, &BlockFormatLayers::followEdit);
}

bool BlockFormatLayers::setBlockFormats(const QTextBlock &block, Layer layer, QList<QTextLayout::FormatRange> ranges)
{
    if (!block.isValid())
        return false;
    auto *data = dataOf(block);
    if (!data) {
        if (ranges.isEmpty())
            return false;
        data = new BlockFormatData;
        // The block takes ownership and deletes the data with itself.
        const_cast<QTextBlock &>(block).setUserData(data);
    }
    if (data->layers[layer] == ranges)
        return false;
    data->layers[layer] = std::move(ranges);
    pushToLayout(block, *data);
    return true;
}

QList<QTextLayout::FormatRange> BlockFormatLayers::blockFormats(const QTextBlock &block, Layer layer) const
{
    const auto *data = dataOf(block);
    return data ? data->layers[layer] : QList<QTextLayout::FormatRange>{};
}

void BlockFormatLayers::removeProperty(Layer layer, int property)
{
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        auto *data = dataOf(block);
        if (!data || data->layers[layer].isEmpty())
            continue;
        for (auto &range : data->layers[layer])
            range.format.clearProperty(property);
        pushToLayout(block, *data);
    }
    markDirty(0, m_document->characterCount());
}

void BlockFormatLayers::markDirty(int from, int to)
{
    if (to > from)
        m_document->markContentsDirty(from, to - from);
}

void BlockFormatLayers::followEdit(int position, int charsRemoved, int charsAdded)
{
    const QTextBlock block = m_document->findBlock(position);
    // Only an edit within one block keeps ranges worth moving; new blocks wait
    // for the next pass.
    if (!block.isValid() || position + charsAdded > block.position() + block.length())
        return;
    auto *data = dataOf(block);
    if (!data)
        return;
    const int offset = position - block.position();
    // The block's length counts its separator, which no range may cover.
    for (auto &layer : data->layers)
        shiftRanges(layer, offset, charsRemoved, charsAdded, block.length() - 1);
    pushToLayout(block, *data);
}
