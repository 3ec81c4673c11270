#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The code fences of a text that arrives in pieces: whether the text so far
// ends inside an open fence, and the line that closes it. A fence line is
// three or more backticks or tildes indented at most three spaces past the
// text column of the list item it stands in (or the line's start outside
// lists): deeper, it is a line of indented code or of a paragraph. So the
// tracker follows list items as far as fences need: which item a line is
// in, and a fence left open ending with its item.
class CodeFenceTracker
{
public:
    void feed(QStringView piece);
    // The closing fence for the text so far (its last line counted even
    // without its line feed), none when no fence is open.
    std::optional<QString> closingFence() const;
    // What the last whole line fed is to the fences.
    enum class LineRole {
        // Outside any fenced block (a fence left open may have ended before it).
        text,
        opening,
        code,
        closing,
    };
    LineRole lastLineRole() const { return m_state.role; }

private:
    struct Fence
    {
        QChar marker;
        int length = 0;
        int indent = 0;
        // The text column of the list item the fence stands in.
        int column = 0;
    };
    struct State
    {
        std::optional<Fence> open;
        // The text columns of the list items the last line is in, innermost last.
        QList<int> items;
        // The last line is paragraph text, which a line starting no block of
        // its own continues (whatever its indentation).
        bool paragraph = false;
        LineRole role = LineRole::text;
    };
    // A line known only by its start (`whole` false) is no fence line.
    static State afterLine(State state, QStringView line, bool whole);

    State m_state;
    // The start of the line being received: enough to tell a fence line.
    QString m_line;
    bool m_lineTooLong = false;
};
