#pragma once

#include "platform/TextRange.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

class MarkdownBlockMap;

// The Markdown block around the place where an answer of several lines would
// split a line, and how the answer keeps that block whole, as the preview's
// parser reads the note (MarkdownBlockMap). Inside a list item or a block
// quote the answer's lines continue it: each line the answer adds starts with
// the quote's markers and the item's indentation, up to the column its text
// stands at (tabs counted as the parser counts them). Inside a footnote
// definition they continue its paragraph, indented, without blank lines (a
// blank line would end the footnote). A table row or a heading cannot hold a
// line break, and a code block (fenced or indented), raw HTML and link
// reference definitions cannot hold the answer's own text: the answer goes
// on lines of its own after the table, the heading, the block or the run of
// definitions, in the quote or item it stands in. Elsewhere (a paragraph, a
// whole line) the answer goes on lines of its own where it is.
struct AnswerBlockContext
{
    enum class Kind {
        none,
        // A list item or a quote: the answer's lines carry `prefix`.
        continues,
        // A table, a heading, a code block, raw HTML or link reference
        // definitions: the answer goes after the block, at `blockEnd`.
        after,
    };

    // A quote or a list item the answer's lines stand in, outermost first.
    struct Container
    {
        bool quote = false;
        // An item: the columns its text stands in past the text of the quote
        // or item holding it.
        int width = 0;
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
    // `continues` in a footnote: the answer's lines join the paragraph, its
    // blank lines dropped.
    bool joinsLines = false;
    // `continues` on a line blank past its markers, inside a quote or a list
    // item that goes on below it (a quote's ">" between two paragraphs, the
    // empty line between an item's paragraphs, or between two items, which
    // is the upper item's): the answer is a paragraph of its own there, of
    // the innermost of them that goes on, after the line, set apart from
    // the text below by a blank line of the quote or item. Words typed on
    // the line would join the paragraph above or below instead.
    bool blankLine = false;
    // `after` a block whose text is taken as it stands (code, raw HTML,
    // link reference definitions): words typed into it would not read as
    // words of the note.
    bool verbatim = false;
    // `after` a fenced code block never closed, or raw HTML whose end marker
    // never came: the line that closes it, which the answer puts before
    // itself so that it is not read as more of the block.
    std::optional<QString> closing;
    // The quotes and items of `prefix`.
    QList<Container> containers;
    // `continues`: the lines after the first of the paragraph the answer
    // lands in, from the start of the second to the end of the last; a line
    // among them without the containers' markers is a lazy line.
    int lazyFrom = -1;
    int lazyTo = -1;

    // The prefix of a blank line: `prefix` without its trailing spaces.
    QString blankPrefix() const;
    // Whether the innermost container is a list item: a line of it needs
    // all of `prefix` before its text, the item's indentation included, or
    // the text leaves the item.
    bool inItem() const;
    // Whether `line`, starting at `lineStart` below the place, already starts
    // as a line of the quote or the item does (a lazy line does not).
    bool carriesContainer(QStringView line, int lineStart) const;

    // The block around `target` in `text`, when an answer of several lines
    // there would break it: a selection past a line's markers (any selection
    // inside a table row), also over line feeds when both its ends lie in
    // one quote, list or footnote; a caret with text of the block after it,
    // also at the end of a line the quote, list or footnote goes on after;
    // anything inside a code block or raw HTML, from past its opening fence,
    // its first line's indentation or its "<" to the end of its closing
    // line (or of its last line of code, when it is never closed or
    // indented; a caret after the text's last line break, when a fence or
    // raw HTML is still open at the top level there, is in it too);
    // anything inside a run of link reference definitions past its start. A
    // selection reaching out of its block, a whole heading line, a caret at
    // the end of a block (or at a table's start) are `none`.
    static AnswerBlockContext of(const QString &text, TextRange target);
    // The same, read from `map`, a map of `text` around `target`.
    static AnswerBlockContext of(const MarkdownBlockMap &map, const QString &text, TextRange target);
};
