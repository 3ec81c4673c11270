#pragma once

#include <QString>
#include <QStringView>

#include <limits>
#include <vector>

// Finds the line breaks of a text ("\n", "\r\n" or "\r"), reading each
// character about twice while the places asked for go forward.
class LineBreaks
{
public:
    explicit LineBreaks(const QString &text) : m_text(text) {}

    struct Break
    {
        // Where the first line break at or after the place stands, and where
        // the line after it starts; -1 for both when there is none.
        int at = -1;
        int next = -1;
    };
    Break from(int at);

private:
    const QString &m_text;
    // The first "\n" at or after `m_feedFrom` (-1: none).
    int m_feedFrom = std::numeric_limits<int>::max();
    qsizetype m_feed = -1;
    // "\r" is looked for a growing piece at a time: from `m_returnFrom` to
    // `m_returnSearched` there is none before `m_return` (-1: none there).
    qsizetype m_returnFrom = std::numeric_limits<int>::max();
    qsizetype m_returnSearched = 0;
    qsizetype m_return = -1;
    qsizetype m_returnPiece = 0;
};

// Where a parse of a text's blocks may start, close above a place far down,
// and still give from that place on the blocks that a parse from the text's
// start gives: the block map's parse reads from there instead of from the
// text's start.
//
// A line after a blank line that starts in its first column with anything
// but a space, a tab, ">" or what may be a list item's marker ("-", "+",
// "*", a digit) ends every block above it, but for those that blank lines
// do not end, when they stand at the top level: a fenced code block, and
// raw HTML that runs on to its end marker (RawHtmlBlock). There a parse
// may start, when none of those is open. Which of them may be open is read
// from the lines' starts only: every line that might open one (a fence,
// "<pre", "<!--" …) is taken for its opening, open until the first line
// that would end it if it were one. The parse then checks, at each such
// line after its start, that what follows reads alike whether it ended a
// block or not.
class BlockParseStart
{
public:
    struct Line
    {
        // Where the line starts in the text.
        int offset = 0;
        // Its number, counted from the body's first line.
        int number = 0;
    };
    // A line that might open a block that blank lines do not end.
    struct Opening
    {
        Line line;
        // The last start at or before it.
        Line startBefore;
        // The first line after it that would end that block, and where the
        // line after that one starts; none (-1) when no line before the
        // place's line would.
        Line endedBy{-1, -1};
        int endedAt = -1;
    };

    // Reads the lines of `text` from `body` (a line's start) to the line
    // that holds `place`.
    static BlockParseStart scan(const QString &text, int body, int place);

    // The line holding the place (the empty line after a final line break,
    // for a place at the end of a text that ends with one).
    Line placeLine() const { return m_placeLine; }
    // The latest start at or before the place's line with every opening
    // still open at the place's line after it.
    Line latestStart() const { return m_latestStart; }
    // The openings that may be open at `start`: each one opened before it
    // and ended before the place's line.
    std::vector<const Opening *> openAt(Line start) const;
    // A start before each of `openings`, so that none of them is open there.
    static Line startBefore(const std::vector<const Opening *> &openings, Line start);

private:
    Line m_placeLine;
    Line m_latestStart;
    std::vector<Opening> m_openings;
};
