#pragma once

#include "document/BlockParseStart.h"
#include "platform/TextRange.h"

#include <QChar>
#include <QString>
#include <QStringView>

#include <vector>

// The blocks of a Markdown text as the preview reads them: cmark-gfm's tree,
// parsed with the preview's extensions after the front matter, of block
// quotes, lists, list items and the blocks in them, each with the lines it
// spans in the text and where its marker or first character stands. Where
// cmark-gfm reports a block's end at the line that ended it (a fenced code
// block never closed, a setext heading) or loses a paragraph a table took
// its last line from, the lines are put right.
//
// Made for a place in the text: the text is parsed from a line above the
// place where a parse from the text's start would read on as from a start
// (BlockParseStart), as a block above the place (a fence never closed) can
// change what holds it, and as much of the text after it as the top-level
// block the place lies in needs. The top-level blocks that end before the
// place's line are read but not kept, and the text of paragraphs is not
// parsed into words and marks.
class MarkdownBlockMap
{
public:
    enum class Kind {
        quote,
        list,
        item,
        code,
        html,
        paragraph,
        heading,
        thematicBreak,
        table,
        other,
    };

    struct Block
    {
        Kind kind = Kind::other;
        // The block that holds this one; -1 at the top level.
        int parent = -1;
        // One past the last block inside this one (blocks are in the order
        // they start, each followed by those it holds).
        int end = 0;
        // The lines the block spans, numbered from the map's first line.
        int firstLine = 0;
        int lastLine = 0;
        // Where its marker (">", a list item's marker, a fence, "#") or its
        // first character stands, on its first line.
        int start = 0;
        // Code: fenced (else indented), closed by a fence line, and the last
        // line of code that is not blank (-1 when there is none).
        bool fenced = false;
        bool closed = false;
        int lastCodeLine = -1;
        // A fenced block's fence: its character and length, and how far it
        // stands in past the text of the block it is in.
        QChar fenceCharacter;
        int fenceLength = 0;
        int fenceIndent = 0;
        bool setext = false;
        // A paragraph: its first lines that are link reference definitions,
        // which the parser takes out of its text. (A paragraph of nothing
        // else it drops: its lines are in no block.)
        int definitionLines = 0;
    };

    // The blocks of `text` around `span`; the map reads `text`, which must
    // outlive it.
    static MarkdownBlockMap around(const QString &text, TextRange span);

    const std::vector<Block> &blocks() const { return m_blocks; }
    // The blocks that hold `line`, outermost first.
    std::vector<int> blocksAt(int line) const;

    // The map's lines: those of the text after its front matter that were
    // parsed, numbered from the first line after the front matter (0),
    // ending where the parser ends them ("\n", "\r\n" or "\r"). Lines
    // before the first one parsed hold no block of the map.
    int firstLine() const { return m_firstLine; }
    int lineCount() const { return m_firstLine + int(m_lineStarts.size()) - 1; }
    int lineOf(int offset) const;
    int lineStart(int line) const;
    // Where the line ends: at its line feed (the last character that ends
    // it), or at the end of what was parsed.
    int lineEnd(int line) const;
    QStringView line(int line) const;
    // Where the text after the front matter starts.
    int bodyStart() const { return m_bodyStart; }

private:
    // Parses the text from `start` until the blocks holding `last` have
    // ended; the top-level blocks that end before `placeLine` are left out.
    // False when one of `openings`, a block that may be open at `start`,
    // leaves the blocks before the place in doubt: those are left in
    // `openings`.
    bool parse(BlockParseStart::Line start, BlockParseStart::Line placeLine, int last,
               std::vector<const BlockParseStart::Opening *> &openings);
    void addLineStarts(int from, int to);

    QStringView m_text;
    // The text `m_text` views.
    const QString *m_source = nullptr;
    int m_bodyStart = 0;
    // The number of the first line parsed, and where each line parsed
    // starts; the last entry is the end of what was parsed.
    int m_firstLine = 0;
    std::vector<int> m_lineStarts;
    std::vector<Block> m_blocks;
};
