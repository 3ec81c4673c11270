#include "editor/IncomingPlaces.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

// A note and its places, edited as the editor edits it: the answer's edits
// as IncomingPlaces gives them, anyone else's reported to it.
struct Note
{
    QString text;
    IncomingPlaces places;

    void apply(const QList<AIAnswerLanding::Edit> &edits)
    {
        for (const AIAnswerLanding::Edit &edit : edits)
            text.replace(edit.range.location, edit.range.length, edit.text);
    }
    void answer(const QString &piece)
    {
        apply(places.takeAnswerPiece(piece, [this] { return text; }));
    }
    void finish() { apply(places.finishAnswer()); }
    void put(int at, const QString &words)
    {
        text.insert(at, words);
        places.followEdit(at, 0, int(words.size()));
    }
    // The note with "|" at the source's place.
    QString marked(IncomingPlaces::Source source) const
    {
        return QString(text).insert(places.placeOf(source)->location, QLatin1Char('|'));
    }
};

} // namespace

// A source's place next to the answer stays on its side of it: at the
// answer's start before it, at its end after it, with a blank line of the
// answer's between them where the answer had none. Places elsewhere move
// with the text put in before them.
TEST(IncomingPlacesTest, EachPlaceStaysOnItsSideOfTheAnswer)
{
    struct Case
    {
        const char *what;
        // The note with "^" where the answer is asked for and "|" at the source's place.
        QString note;
        QStringList pieces;
        QString expected;
    };
    const Case cases[] = {
        {"at the answer's place, after a paragraph", QStringLiteral("Para.^|\n\nNext."),
         {QStringLiteral("Ans"), QStringLiteral("wer")}, QStringLiteral("Para.|\n\nAnswer\n\nNext.")},
        {"at the answer's place, on an empty line", QStringLiteral("Para.\n\n^|"), {QStringLiteral("Answer")},
         QStringLiteral("Para.\n\n|\n\nAnswer\n")},
        {"at the answer's place, on the marker's line of an empty item", QStringLiteral("- ^|\n- two"),
         {QStringLiteral("Answer")}, QStringLiteral("- |\n\n  Answer\n\n- two")},
        {"just past the answer's place, beyond spaces it takes", QStringLiteral("Para.^  |"),
         {QStringLiteral("Ans"), QStringLiteral("wer")}, QStringLiteral("Para.\n\nAnswer\n\n|")},
        {"after the answer", QStringLiteral("Para.^\n\nNext.|"), {QStringLiteral("A"), QStringLiteral("\n\nB")},
         QStringLiteral("Para.\n\nA\n\nB\n\nNext.|")},
        {"before the answer", QStringLiteral("Fi|rst.\n\nPara.^"), {QStringLiteral("Answer")},
         QStringLiteral("Fi|rst.\n\nPara.\n\nAnswer")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString text = c.note;
        const int caret = int(text.indexOf(QLatin1Char('^')));
        text.remove(caret, 1);
        const int place = int(text.indexOf(QLatin1Char('|')));
        text.remove(place, 1);
        Note note{text, {}};
        const IncomingPlaces::Source source = note.places.openSource({place, 0});
        note.places.beginAnswer(note.text, {caret, 0});
        for (const QString &piece : c.pieces)
            note.answer(piece);
        note.finish();
        EXPECT_EQ(note.marked(source), c.expected);
    }
}

// Text put in at the answer's place before its first piece goes before it,
// and the answer is set apart from it as from the text it was asked at.
TEST(IncomingPlacesTest, TextPutInAtTheAnswersPlaceBeforeItsFirstPieceStaysBeforeIt)
{
    struct Case
    {
        const char *what;
        QString note;
        int caret;
        QString words;
        QString expected;
    };
    const Case cases[] = {
        {"words in the sentence", QStringLiteral("One.\n\nTwo."), 4, QStringLiteral(" said"),
         QStringLiteral("One. said\n\nAnswer\n\nTwo.")},
        {"a paragraph on the empty last line", QStringLiteral("One.\n\n"), 6, QStringLiteral("Said\n"),
         QStringLiteral("One.\n\nSaid\n\nAnswer\n")},
        {"a paragraph on the empty line between two", QStringLiteral("One.\n\n\nTwo."), 6, QStringLiteral("Said\n"),
         QStringLiteral("One.\n\nSaid\n\nAnswer\n\nTwo.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Note note{c.note, {}};
        note.places.beginAnswer(note.text, {c.caret, 0});
        note.put(c.caret, c.words);
        note.answer(QStringLiteral("Answer"));
        note.finish();
        EXPECT_EQ(note.text, c.expected);
    }
}

// Text coming in reads the note with the answer whole: a fence the answer
// is in stands closed at its caret, as its end will close it, also inside
// a quote; positions convert both ways.
TEST(IncomingPlacesTest, TheNoteIsReadWithTheAnswersFenceClosed)
{
    Note note{QStringLiteral("> Quoted.\n>\n> More.\n\nAfter."), {}};
    note.places.beginAnswer(note.text, {9, 0});
    note.answer(QStringLiteral("```sh\nmake"));
    ASSERT_EQ(note.text, QStringLiteral("> Quoted.\n>\n> ```sh\n> make\n>\n>\n> More.\n\nAfter."));
    const NoteReading reading = note.places.reading(note.text);
    EXPECT_EQ(reading.text, QStringLiteral("> Quoted.\n>\n> ```sh\n> make\n> ```\n>\n>\n> More.\n\nAfter."));
    const int after = int(note.text.indexOf(QStringLiteral("After")));
    EXPECT_EQ(reading.toReading(after), after + 6);
    EXPECT_EQ(reading.toNote(after + 6), after);
    EXPECT_EQ(reading.toNote(TextRange{reading.at + 2, 0}), (TextRange{reading.at, 0}));
    note.answer(QStringLiteral("\n```\n"));
    EXPECT_EQ(note.places.reading(note.text).text, note.text);
}

// A source's words go at its own place while the caret stands where the
// program put it; once the user puts it elsewhere, at the user's caret, and
// on after the source's words when the user typed at their end.
TEST(IncomingPlacesTest, ASourceKeepsItsPlaceUntilTheUserChoosesAnother)
{
    const QString text = QStringLiteral("One two.\n\nThree four.");
    IncomingPlaces places;
    const IncomingPlaces::Source source = places.openSource({3, 0});
    const auto landingAt = [&](TextRange selection) {
        const IncomingPlaces::Landing landing =
            places.landingFor(source, IncomingPlaces::Words::dictated, selection, text);
        return landing.place.target;
    };
    // No caret of the program's yet: the user's.
    EXPECT_EQ(landingAt({3, 0}), (TextRange{3, 0}));
    places.landed(source, 8);
    places.placedCaret({20, 0});
    EXPECT_EQ(landingAt({20, 0}), (TextRange{8, 0}));
    EXPECT_EQ(landingAt({14, 0}), (TextRange{14, 0}));
    // Typed at the end of its words: the place went along.
    places.followEdit(8, 0, 1);
    EXPECT_EQ(*places.placeOf(source), (TextRange{9, 0}));
    EXPECT_EQ(landingAt({9, 0}), (TextRange{9, 0}));
    // While an answer streams, the caret is the answer's.
    places.beginAnswer(text, {21, 0});
    EXPECT_EQ(landingAt({21, 0}), (TextRange{9, 0}));
    const IncomingPlaces::Source during = places.openSource({21, 0});
    EXPECT_EQ(*places.placeOf(during), (TextRange{21, 0}));
}
