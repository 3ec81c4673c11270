#pragma once

#include "editor/CodeFenceTracker.h"
#include "platform/TextRange.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// How an AI answer lands in the note, whether it streams in or is inserted
// whole. At a caret it starts and ends on lines of its own, a blank line
// from any text around it, and never inside the front matter (it goes just
// after it, and words selected there stay as they were), nor inside a comment
// among a line's words (it goes after the comment: InsertionPlace; words
// selected inside one stay as they were, unless the answer is one line); a line it
// splits loses the spaces at the split, its own leading
// white space is dropped and its trailing line feeds are held back until
// more text follows, so the blank lines stay exactly one. In place of a
// selection it goes in as it comes while it is one line, ending with the
// line feeds the selection ended with; at its first line break it moves to
// lines of its own as at a caret, the text around the selection making way.
// Lines of its own keep the block they are in whole, as the preview's parser
// reads the note (AnswerBlockContext): inside a list item or a quote every
// line it adds carries the quote's markers and the item's indentation
// (starting on the marker's line when nothing of the item comes before it;
// a paragraph of its own after a line of the quote or item blank past its
// markers, when the quote or item goes on below, of the upper item between
// two items of a list), inside a footnote they continue its paragraph; in a table, a heading, a
// code block (fenced or indented), raw HTML or a run of link reference
// definitions, the answer goes after the block (a fence never closed, or
// raw HTML whose end marker never came, is closed there first) and a
// selection there is left as it was. An answer
// that ends inside an open code fence gets the fence closed, so the rest of
// the note is not read as code. Pure text decisions: it says which edits to
// make, in the text as the earlier edits left it; the editor makes them.
class AIAnswerLanding
{
public:
    // `range` of the text as it is now is replaced by `text`.
    struct Edit
    {
        TextRange range;
        QString text;

        bool operator==(const Edit &) const = default;
    };

    AIAnswerLanding(const QString &documentText, TextRange selection);

    // The edits to make now for the next piece of the answer.
    QList<Edit> take(QStringView piece);
    // The edits that end the answer: held line feeds, a closing fence.
    QList<Edit> finish();

    // An edit of the text made meanwhile by someone else (words dictated
    // elsewhere, or taken out again): one before the answer's place, or
    // ending at it, moves the answer along (it goes after what was put in
    // at its place); one after what it put in changes nothing for it.
    void followEdit(int position, int removed, int added);
    // Before its first text: whether text was put in at the answer's place
    // since it was taken, so that the blank lines around it must be fitted
    // to the text as it is now (refit) for it to stay a block of its own.
    bool needsRefit() const;
    void refit(const QString &documentText);
    // Text is about to be put in just before the answer (`atStart`) or just
    // after it, with nothing of its own between them: the edits that give
    // the answer its blank line there first, so that the text put in stays
    // out of its first or last line. None where it has one already.
    QList<Edit> makeRoom(bool atStart);
    // The line that closes the fence the answer is in, as it would close it
    // if it ended now (a line feed, the block's prefix and the fence); none
    // outside a fence.
    std::optional<QString> pendingClosing() const;

    // Where the caret goes after the edits: the end of the answer so far.
    // Once it has ended with a fence line, the line after the fence, where
    // typing cannot make the fence line something else: with text below
    // the answer, a line of its own that the answer adds, carrying the
    // quote's markers and the item's indentation, a blank line above that
    // text, so that words typed there neither leave the item nor join the
    // paragraph below; at the note's end, past the markers of the quote that
    // line is blank in, and inside a list item past the item's indentation
    // (which the line gets when it lacks it).
    int caret() const;
    // What the answer put into the text, blank lines around it included.
    TextRange landed() const;
    // What it took out of the text as it was before the answer (edits made
    // meanwhile before it moved it along, not this).
    TextRange replaced() const { return {m_place.target.location - m_place.moved, m_place.target.length}; }

private:
    // Where the answer goes: the range it replaces and the text around it.
    struct Place
    {
        TextRange target;
        QString before;
        QString after;
        bool textFollows = false;
        // Nothing follows, and the note ended with a line feed before the
        // answer came: it ends with one after it too.
        bool endsNote = false;
        // Nothing follows but the note's own last line feed (after a block
        // the answer goes after): that line feed ends the answer too.
        bool feedFollows = false;
        // What starts each line the answer adds, and each blank one.
        QString prefix;
        QString blankPrefix;
        // The innermost block holding the answer is a list item: a line
        // after it needs all of `prefix`.
        bool inItem = false;
        // The line of the note after `target`, when nothing is added
        // between the answer and it.
        std::optional<QString> lineBelow;
        // How far edits made meanwhile before the place moved it along.
        int moved = 0;
        // The answer goes elsewhere than the selection, which stays.
        bool keepsSelection = false;
        // In a footnote: the answer's blank lines are dropped.
        bool joinsLines = false;
    };
    static Place onLinesOfItsOwn(const QString &text, TextRange range);
    static Place inItsBlock(const QString &text, TextRange range);
    QString prefixed(const QString &text) const;
    QList<Edit> moveToLinesOfItsOwn();
    QList<Edit> type(const QString &text);
    QList<Edit> goToLineAfterFence();
    QList<Edit> lineOfItsOwnAfterFence();

    Place m_place;
    // Where an answer in place of a selection goes once it has a line break.
    Place m_ownLines;
    bool m_inline = false;
    // The line feeds that ended the selection: a one-line answer ends with them.
    QString m_selectionFeeds;
    // The selected text, and what an inline answer typed in its place: both
    // are needed when the answer moves away from a selection that stays.
    QString m_selected;
    QString m_inlineText;
    // Typed first when the answer next types: its inline part, moved.
    QString m_carried;
    // The answer's characters in the text so far; none until its first text.
    int m_typed = 0;
    // White space an inline answer began with, typed as it came.
    int m_inlineLeading = 0;
    QString m_held;
    int m_feedsAfterCaret = 0;
    // Past a closing fence line the answer ends with: how far the caret
    // stands beyond its text, in what follows it.
    int m_caretPast = 0;
    CodeFenceTracker m_fences;
    // The fences of the text typed so far (its trailing line feeds held back).
    CodeFenceTracker m_typedFences;
    // Text was put in at the place before the answer's first text.
    bool m_placeReached = false;
};
