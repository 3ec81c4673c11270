#pragma once

#include <QFont>
#include <QList>
#include <QTextLayout>
#include <QTextOption>

#include <functional>
#include <utility>

// Where each visual line of one long block starts and how tall it is, at one
// width: what the block's layout says about its lines, kept apart from it.
// Qt lays a block out whole, and any change to its text throws all of that
// away: in a block of megabytes every key works the whole block out again
// (its scripts, character properties, glyphs and line breaks). An edit
// changes a few of its lines; the table lays out again only from the line
// before the edit until the line breaks meet the old ones, shifted by what
// the edit added or removed.
class WrappedLineTable
{
public:
    // How the block's lines are laid out.
    struct Setup
    {
        QTextOption option;
        QFont font;
        qreal lineWidth = 0;
        qreal left = 0;
        // The block layout's format ranges.
        QList<QTextLayout::FormatRange> formats;
        // Reads the block's text in [start, end).
        std::function<QString(int start, int end)> text;
    };

    void clear();
    bool isEmpty() const { return m_starts.isEmpty(); }

    // Takes the lines of a laid-out block layout of a text of `length` characters.
    void take(const QTextLayout &layout, int length);

    // Follows a change of the text: at `from`, `removed` characters replaced
    // by `added` (a change of formats alone replaces characters by
    // themselves). False, and the table emptied, when the line breaks did not
    // meet the old ones within a bounded stretch of text.
    bool follow(int from, int removed, int added, const Setup &setup);

    int lineCount() const { return int(m_starts.size()); }
    int textLength() const { return m_length; }
    int lineStart(int line) const { return m_starts.at(line); }
    // The start of the next line, or the end of the text.
    int lineEnd(int line) const;
    qreal lineTop(int line) const { return m_tops.at(line); }
    qreal lineHeight(int line) const { return m_tops.at(line + 1) - m_tops.at(line); }
    qreal height() const { return m_tops.isEmpty() ? 0 : m_tops.last(); }
    // The line a caret at `position` stands on: a position where a line
    // breaks is the start of the next line.
    int lineAt(int position) const;
    // The line at `y` (clamped to the first and the last).
    int lineAtY(qreal y) const;

    // Lays out one line of the table in `layout` (its text, the formats over
    // it and the setup's options), placed at the setup's left margin.
    void layoutLine(QTextLayout &layout, int line, const Setup &setup) const;

    // Format ranges of a block cut to [start, end) and moved to start at 0.
    static QList<QTextLayout::FormatRange> rangesWithin(const QList<QTextLayout::FormatRange> &ranges, int start, int end);

    // Where the formats that change how text is measured (fonts, raised or
    // lowered text) differ between `before`, taken across a change of the
    // text (at `from`, `removed` characters replaced by `added`), and
    // `after`: the range [first, second) of the text after the change, or an
    // empty one. Colours and underlines measure nothing.
    static std::pair<int, int> measuredFormatChange(const QList<QTextLayout::FormatRange> &before,
                                                    const QList<QTextLayout::FormatRange> &after, int from, int removed,
                                                    int added);

    // The height a laid-out line adds to its block.
    static qreal heightOf(const QTextLine &line);

private:
    void updateTops(int from, qreal top);

    QList<int> m_starts;
    QList<qreal> m_tops; // one more than lines: the last is the table's height
    int m_length = 0;
};
