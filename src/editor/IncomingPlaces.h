#pragma once

#include "editor/AIAnswerLanding.h"
#include "editor/InsertionPlace.h"
#include "platform/TextRange.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <optional>

// The note as text coming in reads it while an answer streams: the answer
// whole, the fence it is in closed at its end as its end will close it, so
// that what comes in after it is not read as more of its code. Positions
// convert between the reading and the note.
struct NoteReading
{
    QString text;
    // Where the closing stands (a position of the note), and its length.
    int at = 0;
    int length = 0;

    static NoteReading of(const QString &noteText) { return {noteText, int(noteText.size()), 0}; }

    int toReading(int position) const { return position >= at ? position + length : position; }
    TextRange toReading(TextRange range) const;
    int toNote(int position) const;
    TextRange toNote(TextRange range) const;
    // `range` of the reading was replaced by `added` characters, in the
    // reading and the note alike: the closing moves along when it was
    // before it.
    void follow(TextRange range, int added);
};

// Where what comes into the note from outside the keyboard goes, also while
// an AI answer streams into it: the one owner of the answer's span (its
// AIAnswerLanding) and of the place of each source of text (a dictation, a
// voice note), so that each keeps its own place whatever the others put in
// meanwhile. Pure positions: the editor makes the edits and reports every
// edit of the note.
//
// - The answer's place is taken when it is asked for; text put in at it
//   before its first text goes before it. From its first text on, the
//   answer is a span of the note growing at its caret, and nothing but the
//   answer goes into it: its pieces follow one another, and the fence it
//   opens is closed by it alone.
// - A source's place is taken when it starts: the caret, or while an answer
//   streams the answer's start, where the user's caret stood when the
//   answer took it. After its words it is the end of its words, so its next
//   words go after them. Text put in at a source's place by anyone else goes
//   before its next words (the place is carried along), except the
//   answer's: a place at the answer's start stays before it, one at its end
//   after it. The answer keeps a blank line of its own between itself and a
//   source's place next to it, so that the source's words never join its
//   first or last line.
// - A source's words go at its own place while the caret stands where the
//   program put it (the answer's caret, the end of what went in last; keys
//   and clicks are dropped while an answer streams). Once the user has put
//   the caret elsewhere, they go at the user's caret, as typing would.
// - They go where InsertionPlace says, read from the note with the answer
//   whole (NoteReading).
class IncomingPlaces
{
public:
    using Source = int;

    // The answer: begun when asked for, its pieces, its end. The edits
    // returned are to be made in turn; the places of the sources move with
    // them already.
    void beginAnswer(const QString &documentText, TextRange selection);
    void endAnswer();
    bool answering() const { return bool(m_answer); }
    const AIAnswerLanding *answer() const { return m_answer.get(); }
    // `documentText` is asked for only when the answer must be fitted to
    // what was put in at its place before its first text.
    QList<AIAnswerLanding::Edit> takeAnswerPiece(QStringView piece, const std::function<QString()> &documentText);
    QList<AIAnswerLanding::Edit> finishAnswer();
    // Room the answer makes next to the places of the sources (see above):
    // edits of the answer's, to be made as its own.
    QList<AIAnswerLanding::Edit> keepApart();

    // The sources. A source opens at `selection` (the editor's, taken as
    // the user's caret unless an answer streams).
    Source openSource(TextRange selection);
    void closeSource(Source source);
    bool isOpen(Source source) const { return m_sources.contains(source); }

    // Where the next words of `source` go, with the editor's selection now:
    // the place chosen, read in `reading` (whose `at` is the range of the
    // reading it stands for).
    struct Landing
    {
        NoteReading reading;
        InsertionPlace place;
        TextRange at;
    };
    enum class Words { dictated, onLinesOfTheirOwn };
    Landing landingFor(Source source, Words words, TextRange selection, const QString &documentText) const;
    // The words of `source` went in and end at `end`: the next go after them.
    void landed(Source source, int end);
    // The source's place now, in the note.
    std::optional<TextRange> placeOf(Source source) const;

    // The program put the caret at `caret` (after an insertion, at the
    // answer's caret): until it moves elsewhere, the sources keep their places.
    void placedCaret(TextRange caret) { m_placedCaret = caret; }

    // An edit of the note by anyone but the answer, as the editor reports it.
    void followEdit(int position, int removed, int added);

    // The note as read with the answer whole.
    NoteReading reading(const QString &documentText) const;

private:
    struct Place
    {
        TextRange range;
        // The source's words have gone in: the place is their end.
        bool afterWords = false;
    };
    // The place of `source` the editor's selection gives: its own, or the user's caret.
    Place currentPlace(Source source, TextRange selection) const;
    void followAnswerEdits(const QList<AIAnswerLanding::Edit> &edits);

    std::unique_ptr<AIAnswerLanding> m_answer;
    QHash<Source, Place> m_sources;
    Source m_nextSource = 1;
    std::optional<TextRange> m_placedCaret;
};
