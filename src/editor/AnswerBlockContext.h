#pragma once

#include "platform/TextRange.h"

#include <QString>

// The Markdown block around the place where an answer of several lines would
// split a line, and how the answer keeps that block whole. Inside a list
// item or a block quote the answer's lines continue it: each line the answer
// adds starts with the item's indentation or the quote's markers. A table
// row or a heading cannot hold a line break: the answer goes on lines of its
// own after the table or the heading. Elsewhere (a paragraph, a whole line,
// code) the answer goes on lines of its own where it is.
struct AnswerBlockContext
{
    enum class Kind {
        none,
        // A list item or a quote: the answer's lines carry `prefix`.
        continues,
        // A table or a heading: the answer goes after the block, at `blockEnd`.
        after,
    };

    Kind kind = Kind::none;
    // What starts each line the answer adds inside the block (or, for
    // `after`, inside the quote or item the block stands in): "> " per
    // quote level, spaces up to a list item's text.
    QString prefix;
    // Where the line's text begins, past its quote and list markers (and a
    // task box): an answer placed there starts on the marker's line.
    int contentStart = 0;
    // `after`: the end of the block's last line (before its line feed).
    int blockEnd = 0;

    // The prefix of a blank line: `prefix` without its trailing spaces.
    QString blankPrefix() const;

    // The block around `target` in `text`, when an answer of several lines
    // there would break it: a selection inside one line past the line's
    // markers (any selection inside a table row), or a caret with text of
    // the block after it. A selection reaching over a line feed, a whole
    // heading line, a caret at a line's end (or at a table's start) and
    // anything inside a code fence are `none`.
    static AnswerBlockContext of(const QString &text, TextRange target);
};
