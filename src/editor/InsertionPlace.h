#pragma once

#include "platform/TextRange.h"

#include <QString>

// Where text that comes into the note from outside the keyboard lands (an AI
// answer, a voice note or a transcript, dictated words) and how it is set
// apart from the text around it. AIAnswerLanding makes the edits of text on
// lines of its own, the editor those of words typed into a sentence.
//
// Nothing lands inside an HTML comment among a line's words: the page would
// hide it, and a line broken there shows both halves of the comment as text.
// A caret inside one stands just after it, as a caret inside a comment block
// stands after the block.
//
// An answer, a voice note and a transcript go on lines of their own.
// Dictated words are typed into the sentence at the caret, as the user speaks
// into it, joined to the words around by single spaces. They go on lines of
// their own instead, a paragraph set apart by blank lines from the blocks
// above and below it, where typed words would not stand on their own: on a
// line of no words or none past a quote's markers (they would join the
// paragraph above or below), at the
// end of a quote or a list item or on the empty line below one (they would
// join it), and in a block that takes its text as it stands (code, raw HTML,
// link definitions, as the preview's parser reads the note).
struct InsertionPlace
{
    enum class Separation {
        // Typed at `target`, joined to the words around by single spaces.
        inSentence,
        // On lines of their own, as AIAnswerLanding places them.
        ownLines,
    };

    // What the text replaces: the selection, or a caret moved out of a comment.
    TextRange target;
    Separation separation = Separation::ownLines;

    bool operator==(const InsertionPlace &) const = default;

    // An answer, a voice note or a transcript at `selection` in `text`.
    static InsertionPlace forAnswer(const QString &text, TextRange selection);
    // Dictated words at `selection` in `text`.
    static InsertionPlace forDictation(const QString &text, TextRange selection);
    // Dictated words that go on from the words dictated just before, which
    // ended at the caret `at`: they join them in their sentence, also after
    // what the user typed there, unless the user ended the line (on a line of
    // no words they go as anywhere else).
    static InsertionPlace goingOn(const QString &text, int at);

    // `words` (a space and the words, as the recognizer gives them) as they go
    // in at this place of `text`. In a sentence: no space at a line's start
    // or after a space, and one after them when a word follows at once. On
    // lines of their own: no space at a line's start.
    QString fitted(const QString &words, const QString &text) const;
};
