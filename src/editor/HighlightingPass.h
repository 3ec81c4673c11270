#pragma once

#include "editor/EditorTheme.h"
#include "editor/HexColorSwatches.h"
#include "platform/TextRange.h"

#include "platform/HighlightedText.h"

#include <QColor>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

// The editor's whole-text colouring, computed away from the widgets so it can
// run on a worker thread: the document's language, fenced code blocks in their
// own languages, the Markdown patterns of palette themes, then colour swatches.
// The result is a list of styled runs the text view lays over its blocks.
namespace HighlightingPass {

struct CodeBlockInfo
{
    QString language; // the word after the opening fence, as written
    TextRange codeRange; // between the fence lines, without their line breaks
    QString code;

    bool operator==(const CodeBlockInfo &) const = default;
};

// Fenced code blocks: fences of 6, 5, 4, then 3 backticks at a line start; a
// block inside a longer fence's block is not another block. Sorted by position.
QVector<CodeBlockInfo> findCodeBlocks(const QString &text);
// What the searches for those blocks match, from the opening fence to the
// closing one, the blocks they drop included (unsorted).
QVector<TextRange> fenceMatches(const QString &text);

// How a stretch of text looks; an invalid colour leaves the view's own.
struct Style
{
    QColor foreground;
    QColor background;
    bool bold = false;
    bool italic = false;
    bool strikethrough = false;

    bool operator==(const Style &) const = default;
};

struct StyledRun
{
    int start = 0;
    int length = 0;
    int style = 0; // index into Result::styles
};

struct Result;

// The colours of one section of the text (HighlightingSections), positions
// from its start. A section met again with the same text and the same runs of
// the document's highlighter has the same colours, so a pass reuses them.
struct SectionColours
{
    QString text;
    QVector<Style> styles;
    QVector<StyledRun> runs;
    QVector<HexColorSwatches::ColorCode> colorCodes;
};

struct Section
{
    int start = 0;
    std::shared_ptr<const SectionColours> colours;

    int end() const { return start + int(colours->text.size()); }
};

// A piece of the document's highlighter colours: one chunk of the text,
// resumed in the grammar state the chunk before it ended in. A pass after an
// edit highlights again only the chunks from the edit until the grammar is
// back in the state it was in before.
struct DocumentChunk
{
    int start = 0;
    int length = 0;
    QString startState;
    QString endState;
    QVector<HighlightRun> runs; // from the chunk's start

    int end() const { return start + length; }
};

struct Request
{
    QString text;
    QString language = QStringLiteral("markdown");
    std::optional<VeskThemeCSS::ColorPalette> palette;
    // Headings, bold text and page breaks turn bold only with the system
    // monospaced font; a chosen family keeps its face.
    bool boldFontAvailable = true;
    bool collapseHexColors = false;
    int caret = -1;
    // The last pass, coloured with the same settings and highlighter theme:
    // its sections are reused where they recur. When the request is its only
    // holder, the pass takes its lists over (it is left emptied).
    std::shared_ptr<const Result> previous;
    // Where `text` can differ from the last pass's, in `text`; none: anywhere.
    std::optional<TextRange> changed;
    // False: the whole text as one section (the reference sections must equal).
    bool inSections = true;
};

struct Result
{
    // False when the highlighter gave nothing for the whole text: nothing changes.
    bool valid = false;
    QVector<Style> styles;
    QVector<StyledRun> runs; // sorted, not overlapping
    QVector<HexColorSwatches::Swatch> swatches;
    std::optional<QColor> typingColor;
    // The sections the runs and swatches were put together from, in order.
    QVector<Section> sections;

    // What the next pass builds on: the text and language coloured, the
    // document highlighter's chunks over it, and whether it has line ends
    // other than "\n" (which keep it in one section).
    QString text;
    QString language;
    QVector<DocumentChunk> chunks;
    bool otherLineEnds = false;
    // Where the caret was: collapsed colour codes open there.
    int caret = -1;
};

// The code highlighter as the pass uses it: code and a language to coloured runs.
using Highlight = std::function<std::optional<HighlightedText>(const QString &code, const QString &language)>;
// Fence languages to highlighter language names.
using NormalizeLanguage = std::function<QString(const QString &language)>;

// The document's highlighter one chunk at a time: a chunk's text, the
// language, the grammar state to resume in (empty: the language's start).
using HighlightChunk = std::function<std::optional<HighlightedChunk>(const QString &text, const QString &language,
                                                                     const QString &startState)>;

// The document highlighted in chunks cut where HighlightPass::nextChunkEnd()
// cuts, code blocks by `highlight`. After a small edit with the previous pass
// given, only what the edit can have changed is coloured again: the chunks
// from the edit until the grammar state is the one before again, and the
// sections those meet; whatever can change colours further away (a fence
// line edited, line ends other than "\n") colours every section again.
Result run(const Request &request, const Highlight &highlight, const HighlightChunk &highlightDocument,
           const NormalizeLanguage &normalizeLanguage);
// The document highlighted whole by `highlight`, in one chunk.
Result run(const Request &request, const Highlight &highlight, const NormalizeLanguage &normalizeLanguage);

} // namespace HighlightingPass
