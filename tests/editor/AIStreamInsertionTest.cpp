/*
 * Checks what happens in the Markdown editor around text the AI puts in, streamed in chunks or
 * inserted at once: the tint, the ranges reported to the undo pill, the caret and the undo
 * history. The tests send keys, clicks and drops to the text view, while the coordinator keeps the
 * inserted range and a snapshot from before the insertion, which undoAIInsertion() uses. A stream
 * runs between setting and clearing the view's lock, and its tint and report come with
 * finishStreamInsert(). Ranges are a location and a length in UTF-16 units, so an emoji such as 😀
 * counts as two. Two further tests cover marking and replacing find matches.
 */
#include "EditorInsertionFixture.h"

#include "editor/AIStreamInsertion.h"
#include "editor/FindMatchHighlight.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// An editor that records what the AI undo pill is told.
struct AIEditor : EditorInsertionFixture {
    // Entries stay in the order they came: a range when an insertion gets its tint, nullopt when
    // that tint ends. Some tests compare the whole list, so that a surplus report fails as well;
    // others look at the last entry alone.
    QList<std::optional<TextRange>> reported;

    explicit AIEditor(const QString &text, TextRange selection = {})
        : EditorInsertionFixture(text, selection)
    {
        // The lambda holds this, so an AIEditor has to stay where it was built for as long as the
        // coordinator can call back.
        coordinator().onAIHighlightChanged = [this](std::optional<TextRange> range) { reported << range; };
    }

    // Pairs of position and length as the view holds them, empty when nothing is tinted. Asking
    // the view shows that the tint arrived there, which the coordinator's own aiInsertedRange
    // would not prove.
    QList<QPair<int, int>> tint() { return textView().temporaryHighlight(AIStreamInsertion::highlightKind()); }

    // Runs a whole stream: lock, flag, chunks, finish, unlock. The lock goes last, so no key can
    // get in between the final chunk and the end of the stream. Tests that look or act in the
    // middle of a stream spell these steps out themselves.
    void stream(const QStringList &chunks)
    {
        textView().isStreamLocked = true;
        coordinator().isStreamingInsert = true;
        for (const QString &chunk : chunks)
            coordinator().streamInsertChunk(chunk);
        // This also resets isStreamingInsert, which is why the flag is set above but not cleared
        // here.
        coordinator().finishStreamInsert();
        textView().isStreamLocked = false;
    }

    bool anyTimerRunning()
    {
        // findChildren() searches the whole object tree below the coordinator, so timers owned by
        // its child objects count too.
        const QList<QTimer *> timers = coordinator().findChildren<QTimer *>();
        return std::any_of(timers.begin(), timers.end(), [](const QTimer *timer) { return timer->isActive(); });
    }
};

void dropText(HighlightingTextView &view, const QString &text)
{
    // The events only point to this data. It can live on the stack because sendEvent() returns
    // after the event has been handled.
    QMimeData data;
    data.setText(text);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // A scroll area gets its drag events through the viewport, so both go there, in the order of a
    // real drag: enter first, then drop.
    QApplication::sendEvent(view.viewport(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &drop);
}

} // namespace

TEST(AIStreamInsertionTest, StreamIsOneUndoStepAndTintsWhatWasStreamed)
{
    struct Case {
        QString text;
        TextRange selection;
        QStringList chunks;
        QString expected; // "!" was typed at the end first
        // Includes the line breaks added around the answer: "\n\nABC\n\n" is 2 + 3 + 2 = 7 units
        // from 1, and "line\n😀\n\n" is 5 + 2 + 2 = 9 units from 0.
        TextRange tinted;
        // Right behind the last streamed character and before any blank line added below it. In
        // the first case that is 1 + 2 + 3 = 6, although the tint runs on to 8.
        int caret;
    };
    const Case cases[] = {
        // At a caret inside text the answer gets lines of its own.
        {QStringLiteral("xy"), {1, 0}, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
         QStringLiteral("x\n\nABC\n\ny!"), {1, 7}, 6},
        // A stream that starts on a selection overwrites it, in place.
        {QStringLiteral("one two"), {4, 3}, {QStringLiteral("th"), QString(), QStringLiteral("ree")},
         QStringLiteral("one three!"), {4, 5}, 9},
        {QString(), {}, {QStringLiteral("line\n"), QStringLiteral("😀")}, QStringLiteral("line\n😀\n\n!"), {0, 9}, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        AIEditor editor(c.text, c.selection);
        // Typing first, so the stream must not join the typed step.
        editor.textView().moveCursor(QTextCursor::End);
        QTest::keyClicks(&editor.textView(), QStringLiteral("!"));
        const QString typed = editor.text();
        // Typing left the caret at the end. The "!" went in behind the case's selection, so its
        // offsets still hold and can be set again.
        editor.coordinator().setSelectedRange(c.selection);

        editor.stream(c.chunks);
        EXPECT_EQ(editor.text(), c.expected);
        EXPECT_EQ(editor.selection(), (TextRange{c.caret, 0}));
        EXPECT_EQ(editor.view.content(), editor.text());
        EXPECT_EQ(editor.tint(), (QList<QPair<int, int>>{{c.tinted.location, c.tinted.length}}));
        // Exactly one report for the whole stream, however many chunks it had.
        EXPECT_EQ(editor.reported, (QList<std::optional<TextRange>>{c.tinted}));
        EXPECT_FALSE(editor.coordinator().isStreamingInsert);

        // The first undo has to take back all the chunks together with the added line breaks but
        // leave the "!", which the second one removes.
        editor.undo();
        EXPECT_EQ(editor.text(), typed);
        editor.undo();
        EXPECT_EQ(editor.text(), c.text);
    }
}

// Whatever goes into the note while an answer streams in (words dictated
// elsewhere, a voice note, a pill's Undo of dictated words) joins the
// answer's undo step: an Undo that took back the answer's tail alone would
// leave the fence it opened unclosed, and the rest of the note code.
TEST(AIStreamInsertionTest, WhatGoesInWhileAnAnswerStreamsIsUndoneWithIt)
{
    const QString note = QStringLiteral("Intro.\n\nMiddle.\n\nOutro.\n");
    const QString answered = QStringLiteral("\n\nMiddle.\n\nRun:\n\n```sh\nmake\n```\n\n\nOutro.\n");
    enum class Meanwhile { dictation, voiceNote, dictationTakenBack };
    struct Case {
        const char *what;
        Meanwhile meanwhile;
        QString landed;
    };
    const Case cases[] = {
        {"words dictated", Meanwhile::dictation, QStringLiteral("Intro. said words") + answered},
        {"a voice note", Meanwhile::voiceNote, QStringLiteral("Intro.\n\n**Voice 1**") + answered},
        {"words dictated, then taken back by their pill", Meanwhile::dictationTakenBack,
         QStringLiteral("Intro.") + answered},
    };
    // At the end of the first line, above the answer.
    const TextRange introEnd{6, 0};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // 15 is the end of "Middle.", so the answer opens between that paragraph and "Outro.".
        AIEditor editor(note, {15, 0});
        MarkdownEditorCoordinator &coordinator = editor.coordinator();
        editor.textView().isStreamLocked = true;
        coordinator.isStreamingInsert = true;
        // The chunk stops inside an open fence. If an undo step ended here, a single Undo later on
        // would leave that fence unclosed.
        coordinator.streamInsertChunk(QStringLiteral("Run:\n\n```sh\n"));
        switch (c.meanwhile) {
        case Meanwhile::dictation:
            coordinator.insertAIText(QStringLiteral(" said words"), AIInsertionKind::dictation, introEnd);
            break;
        case Meanwhile::voiceNote:
            coordinator.insertAIAnswer(QStringLiteral("**Voice 1**"), AIInsertionKind::voiceNote, introEnd);
            break;
        case Meanwhile::dictationTakenBack:
            coordinator.insertAIText(QStringLiteral(" said words"), AIInsertionKind::dictation, introEnd);
            // Taking the words back in the middle of the stream must remove them alone: the part
            // of the answer already written stays, and the stream goes on.
            coordinator.undoAIInsertion();
            break;
        }
        // What went in above has moved the place the stream writes to, by 11 units for " said
        // words". The chunk still has to land right behind "```sh\n", and after the pill's Undo
        // the place has to have moved back.
        coordinator.streamInsertChunk(QStringLiteral("make\n```\n"));
        coordinator.finishStreamInsert();
        editor.textView().isStreamLocked = false;
        EXPECT_EQ(editor.text(), c.landed);
        editor.undo();
        EXPECT_EQ(editor.text(), note);
        // The undo history must be empty after that one step, also where the pill had already
        // taken the words out.
        EXPECT_FALSE(editor.textView().document()->isUndoAvailable());
    }
}

// The caret stands inside the text, where an answer would get blank lines around it. With empty
// chunks alone, neither those line breaks nor an empty undo step may be left behind.
TEST(AIStreamInsertionTest, StreamWithoutTextTintsAndReportsNothing)
{
    AIEditor editor(QStringLiteral("abc"), {1, 0});
    editor.stream({QString(), QString()});
    EXPECT_EQ(editor.text(), QStringLiteral("abc"));
    EXPECT_TRUE(editor.tint().isEmpty());
    EXPECT_TRUE(editor.reported.isEmpty());
    EXPECT_FALSE(editor.textView().document()->isUndoAvailable());
}

// The first chunk of a new stream ends the earlier insertion's tint without waiting for the
// finish, and the snapshot becomes the text just before that chunk. Undoing the stream therefore
// leaves "first" in place.
TEST(AIStreamInsertionTest, NewStreamClearsTheEarlierTintButKeepsItsOwnSnapshot)
{
    AIEditor editor(QStringLiteral("start "), {6, 0});
    editor.coordinator().insertAIText(QStringLiteral("first"));
    const QString beforeStream = editor.text();

    editor.textView().isStreamLocked = true;
    editor.coordinator().isStreamingInsert = true;
    editor.coordinator().streamInsertChunk(QStringLiteral(" second"));
    EXPECT_TRUE(editor.tint().isEmpty());
    EXPECT_EQ(editor.reported.last(), std::nullopt);
    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(editor.coordinator().preAIInsertionSnapshot);
    EXPECT_EQ(editor.coordinator().preAIInsertionSnapshot->text, beforeStream);
    editor.coordinator().finishStreamInsert();
    editor.textView().isStreamLocked = false;

    editor.coordinator().undoAIInsertion();
    EXPECT_EQ(editor.text(), beforeStream);
    // The caret returns to where the stream began: 6 units of "start " plus 5 of "first" make 11.
    EXPECT_EQ(editor.selection(), (TextRange{11, 0}));
}

// insertAIText() swaps the selected "abc" for the new text and adds no line breaks here, so the
// tint is as long as the insert: 5 units for "Hello", 2 for the emoji's surrogate pair.
TEST(AIStreamInsertionTest, InsertAITextReplacesTheSelectionAndTintsExactlyIt)
{
    struct Case {
        QString insert;
        QString expected;
        TextRange tinted;
    };
    const Case cases[] = {
        {QStringLiteral("Hello"), QStringLiteral("x Hello y"), {2, 5}},
        {QStringLiteral("😀"), QStringLiteral("x 😀 y"), {2, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        AIEditor editor(QStringLiteral("x abc y"), {2, 3});
        editor.coordinator().insertAIText(c.insert);
        EXPECT_EQ(editor.text(), c.expected);
        EXPECT_EQ(editor.view.content(), c.expected);
        EXPECT_EQ(editor.selection(), (TextRange{c.tinted.end(), 0}));
        EXPECT_EQ(editor.tint(), (QList<QPair<int, int>>{{c.tinted.location, c.tinted.length}}));
        EXPECT_EQ(editor.reported, (QList<std::optional<TextRange>>{c.tinted}));
        editor.undo();
        EXPECT_EQ(editor.text(), QStringLiteral("x abc y"));
    }
}

TEST(AIStreamInsertionTest, TheAIStateOutlastsClicksAndTimeUntilItIsKeptOrTheTextIsEdited)
{
    AIEditor editor(QStringLiteral("ab cd"), {1, 0});
    editor.coordinator().insertAIText(QStringLiteral("XYZ"));
    // Reading the answer takes what it takes: nothing ends the state on a clock.
    EXPECT_FALSE(editor.anyTimerRunning());
    HighlightingTextView &view = editor.textView();
    // The click point comes from the caret rectangle at the end of the document, so it does not
    // depend on the font. The text is "aXYZb cd" by now, 8 units long, and the assertion on 8
    // proves that the click reached the view; otherwise an unchanged tint would prove little.
    QTextCursor end(view.document());
    end.movePosition(QTextCursor::End);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.cursorRect(end).center());
    ASSERT_EQ(editor.selection(), (TextRange{8, 0}));
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_EQ(editor.tint(), (QList<QPair<int, int>>{{1, 3}}));
    EXPECT_EQ(editor.reported, (QList<std::optional<TextRange>>{TextRange{1, 3}}));
    editor.coordinator().undoAIInsertion();
    EXPECT_EQ(editor.text(), QStringLiteral("ab cd"));

    // Keep ends it.
    editor.coordinator().insertAIText(QStringLiteral("XYZ"));
    // Once the tint is cleared the insert is ordinary text, so the undoAIInsertion() below finds
    // nothing to take back and "XYZ" stays.
    editor.coordinator().clearAIHighlight(true);
    EXPECT_TRUE(editor.tint().isEmpty());
    EXPECT_EQ(editor.reported.last(), std::nullopt);
    editor.coordinator().undoAIInsertion();
    EXPECT_EQ(editor.text(), QStringLiteral("aXYZb cd"));
}

// undoAIInsertion() adds a step of its own to the undo history instead of taking the insertion off
// it. The steps recorded before keep matching the text they were made on.
TEST(AIStreamInsertionTest, UndoAIInsertionIsOneUndoStepThatKeepsTheEarlierStepsValid)
{
    AIEditor editor(QStringLiteral("one abc two"));
    editor.textView().moveCursor(QTextCursor::End);
    QTest::keyClicks(&editor.textView(), QStringLiteral("X"));
    editor.coordinator().setSelectedRange({4, 3});
    editor.coordinator().insertAIText(QStringLiteral("Hello"));
    ASSERT_EQ(editor.text(), QStringLiteral("one Hello twoX"));

    editor.coordinator().undoAIInsertion();
    EXPECT_EQ(editor.text(), QStringLiteral("one abc twoX"));
    EXPECT_EQ(editor.selection(), (TextRange{4, 3}));
    EXPECT_EQ(editor.view.content(), QStringLiteral("one abc twoX"));
    EXPECT_EQ(editor.changes.last(), QStringLiteral("one abc twoX"));
    EXPECT_TRUE(editor.tint().isEmpty());
    EXPECT_EQ(editor.reported.last(), std::nullopt);
    EXPECT_FALSE(editor.coordinator().preAIInsertionSnapshot);

    // Every later Undo steps through whole, consistent texts.
    const QStringList history = {QStringLiteral("one Hello twoX"), QStringLiteral("one abc twoX"), QStringLiteral("one abc two")};
    // The first undo reverses the pill's Undo, so "Hello" comes back. The second takes out the
    // insertion, the third the typed "X".
    for (const QString &expected : history) {
        editor.undo();
        EXPECT_EQ(editor.text(), expected);
        EXPECT_EQ(editor.view.content(), expected);
    }
    EXPECT_FALSE(editor.textView().document()->isUndoAvailable());
}

TEST(AIStreamInsertionTest, UndoAIInsertionAfterAStreamRestoresTextAndSelection)
{
    AIEditor editor(QStringLiteral("keep this"), {5, 4});
    editor.stream({QStringLiteral("that"), QStringLiteral(" and more")});
    ASSERT_EQ(editor.text(), QStringLiteral("keep that and more"));
    editor.coordinator().undoAIInsertion();
    EXPECT_EQ(editor.text(), QStringLiteral("keep this"));
    EXPECT_EQ(editor.selection(), (TextRange{5, 4}));

    // After an edit elsewhere the selection comes back on the words it held,
    // not on the spaces the answer took with it to lines of its own.
    AIEditor split(QStringLiteral("Keep this start. REPLACE THIS PART. Keep this end."), {17, 18});
    // The selection is "REPLACE THIS PART.", 18 units from 17. The spaces at 16 and 35 give way to
    // the line breaks around the answer, so the stream replaces more than was selected.
    split.stream({QStringLiteral("One.\n\n"), QStringLiteral("Two.")});
    ASSERT_EQ(split.text(), QStringLiteral("Keep this start.\n\nOne.\n\nTwo.\n\nKeep this end."));
    // An edit outside the answer keeps its undo available, but putting the old text back whole
    // would lose the ">". The undo has to work on the answer's place alone and move the selection
    // along, from 17 to 18.
    split.textView().moveCursor(QTextCursor::Start);
    QTest::keyClicks(&split.textView(), QStringLiteral(">"));
    split.coordinator().undoAIInsertion();
    EXPECT_EQ(split.text(), QStringLiteral(">Keep this start. REPLACE THIS PART. Keep this end."));
    EXPECT_EQ(split.selection(), (TextRange{18, 18}));
}

TEST(AIStreamInsertionTest, TypingAfterAnInsertionEndsTheAIState)
{
    AIEditor editor(QStringLiteral("ab"), {1, 0});
    editor.coordinator().insertAIText(QStringLiteral("XYZ"));
    // The caret stands at 4, the end of the tinted range {1, 3}. A key that merely touches the
    // insert's edge already counts as an edit of it.
    QTest::keyClicks(&editor.textView(), QStringLiteral("q"));
    EXPECT_TRUE(editor.tint().isEmpty());
    EXPECT_FALSE(editor.coordinator().preAIInsertionSnapshot);
    EXPECT_EQ(editor.reported.last(), std::nullopt);
    editor.coordinator().undoAIInsertion();
    EXPECT_EQ(editor.text(), QStringLiteral("aXYZqb"));
}

// isStreamLocked holds back what the user does in the view, not what the coordinator writes. The
// second half repeats the same input after unlocking, which shows that it was the lock that
// refused it.
TEST(AIStreamInsertionTest, TheLockRefusesTypingPasteAndDrop)
{
    AIEditor editor(QStringLiteral("abc"), {3, 0});
    HighlightingTextView &view = editor.textView();
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    view.isStreamLocked = true;
    QTest::keyClicks(&view, QStringLiteral("typed"));
    view.paste();
    dropText(view, QStringLiteral("dropped"));
    EXPECT_EQ(editor.text(), QStringLiteral("abc"));
    // The text being equal is not enough: a change that was made and reverted would show up here.
    EXPECT_TRUE(editor.changes.isEmpty());
    // No context menu either; were one to open, it is closed again and noted.
    bool menuOpened = false;
    // Queued before the event is sent, because a menu opened with exec() would block in its own
    // event loop. The timer fires inside that loop and closes the menu, so the test fails rather
    // than hangs.
    QTimer::singleShot(0, [&menuOpened] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            menuOpened = true;
            popup->close();
        }
    });
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5));
    QApplication::sendEvent(view.viewport(), &menu);
    // With no menu open, this is where the queued timer runs. It has to happen before menuOpened,
    // which the lambda holds by reference, goes out of scope.
    QCoreApplication::processEvents();
    EXPECT_FALSE(menuOpened);
    // The stream itself still writes.
    editor.coordinator().streamInsertChunk(QStringLiteral("!"));
    // At the end of "abc" the answer gets a blank line above it but none below, since no text
    // follows.
    EXPECT_EQ(editor.text(), QStringLiteral("abc\n\n!"));

    view.isStreamLocked = false;
    editor.coordinator().finishStreamInsert();
    QTest::keyClicks(&view, QStringLiteral("t"));
    view.paste();
    EXPECT_EQ(editor.text(), QStringLiteral("abc\n\n!tpasted"));
    dropText(view, QStringLiteral("d"));
    // Only the length is checked, as the character under the drop point depends on the layout: 13
    // units of "abc\n\n!tpasted" plus the dropped "d".
    EXPECT_EQ(editor.text().size(), 14);
}

// Marking a match touches the view's temporary highlights alone: the selection, the undo history
// and the reported changes stay as they were.
TEST(FindMatchHighlightTest, OnlyTheLatestMatchIsMarkedAndTheTextStaysUntouched)
{
    AIEditor editor(QStringLiteral("find one find two"), {2, 1});
    editor.coordinator().highlightFindMatch({0, 4});
    // There is no clearFindMatch() in between, so this call has to drop the mark at 0 itself.
    editor.coordinator().highlightFindMatch({9, 4});
    const QString kind = FindMatchHighlight::highlightKind();
    EXPECT_EQ(editor.textView().temporaryHighlight(kind), (QList<QPair<int, int>>{{9, 4}}));
    EXPECT_EQ(editor.coordinator().currentFindMatchRange, (TextRange{9, 4}));
    EXPECT_EQ(editor.selection(), (TextRange{2, 1}));
    EXPECT_FALSE(editor.textView().document()->isUndoAvailable());
    EXPECT_TRUE(editor.changes.isEmpty());

    editor.coordinator().clearFindMatch();
    EXPECT_TRUE(editor.textView().temporaryHighlight(kind).isEmpty());
    EXPECT_FALSE(editor.coordinator().currentFindMatchRange);
}

// A range may come from a text that differs from the editor's, so it has to fit both. {9, 3} ends
// at 12, which fits "cat and cats" but not the editor's 11 units; {8, 3} ends at 11, beyond the 3
// units of "cat".
TEST(FindMatchHighlightTest, ReplaceRangeReplacesOnlyAMatchThatFits)
{
    struct Case {
        TextRange match;
        QString searched;
        QString expected;
        // Right behind the replacement, for example 8 + 3 = 11.
        std::optional<TextRange> caret; // none: nothing changes
    };
    const QString text = QStringLiteral("cat and cat");
    const Case cases[] = {
        {{8, 3}, text, QStringLiteral("cat and dog"), TextRange{11, 0}},
        {{0, 3}, text, QStringLiteral("dog and cat"), TextRange{3, 0}},
        {{9, 3}, QStringLiteral("cat and cats"), text, std::nullopt},  // ends beyond the editor's text
        {{8, 3}, QStringLiteral("cat"), text, std::nullopt},           // not a range of the searched text
        {{-1, 3}, text, text, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        AIEditor editor(text, {1, 0});
        editor.coordinator().replaceRange(c.match, c.searched, QStringLiteral("dog"));
        EXPECT_EQ(editor.text(), c.expected);
        EXPECT_EQ(editor.selection(), c.caret.value_or(TextRange{1, 0}));
        if (c.caret) {
            EXPECT_EQ(editor.view.content(), c.expected);
            // The replacement is a single undo step, so one undo gives the whole text back.
            editor.undo();
            EXPECT_EQ(editor.text(), text);
        }
    }
}

// The blank lines around an answer are its own, but typing at the end of the
// paragraph above them (or Enter there) and at the start of the paragraph
// below them edits those paragraphs: the tint and the undo stay until the
// answer's own text is edited.
TEST(AIStreamInsertionTest, TypingNextToTheBlankLinesAroundAnAnswerKeepsIt)
{
    const QString note = QStringLiteral("Above.\n\nBelow.");
    struct Case {
        const char *what;
        // A position in "Above.\n\nAnswer\n\nBelow.": 6 ends the upper paragraph, 8 and 14 are the
        // edges of "Answer", and 16 starts the lower paragraph.
        int caret;
        std::function<void(QWidget &)> keys;
        bool kept;
        QString afterUndo; // the note after the undo pill's Undo (when kept)
    };
    const Case cases[] = {
        {"typing at the end of the paragraph above", 6,
         [](QWidget &view) { QTest::keyClicks(&view, QStringLiteral(" More")); }, true,
         QStringLiteral("Above. More\n\nBelow.")},
        {"Enter at the end of the paragraph above", 6, [](QWidget &view) { QTest::keyClick(&view, Qt::Key_Return); },
         true, QStringLiteral("Above.\n\n\nBelow.")},
        {"Backspace at the end of the paragraph above", 6,
         [](QWidget &view) { QTest::keyClick(&view, Qt::Key_Backspace); }, true, QStringLiteral("Above\n\nBelow.")},
        {"typing at the start of the paragraph below", 16,
         [](QWidget &view) { QTest::keyClicks(&view, QStringLiteral("So: ")); }, true,
         QStringLiteral("Above.\n\nSo: Below.")},
        {"typing at the end of the answer", 14, [](QWidget &view) { QTest::keyClicks(&view, QStringLiteral("!")); },
         false, {}},
        {"typing at the start of the answer", 8, [](QWidget &view) { QTest::keyClicks(&view, QStringLiteral("!")); },
         false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AIEditor editor(note, {6, 0});
        editor.stream({QStringLiteral("Answer")});
        ASSERT_EQ(editor.text(), QStringLiteral("Above.\n\nAnswer\n\nBelow."));
        // Two line breaks plus the 6 units of "Answer" make 8. The blank line below was in the
        // note before, so it is not part of the answer's range.
        ASSERT_EQ(editor.tint(), (QList<QPair<int, int>>{{6, 8}}));
        editor.coordinator().setSelectedRange({c.caret, 0});
        c.keys(editor.textView());
        if (!c.kept) {
            EXPECT_TRUE(editor.tint().isEmpty());
            EXPECT_FALSE(editor.coordinator().preAIInsertionSnapshot);
            // The snapshot is gone in these cases, so there is no pill Undo left to check.
            continue;
        }
        // Edits above the answer move it by the length they added: the text's growth over the
        // note, less the answer's 8 units. " More" gives 5, Enter 1 and Backspace -1. Typing
        // below, at 16, does not move it.
        const int shift = c.caret <= 6 ? int(editor.text().size() - note.size() - 8) : 0;
        EXPECT_EQ(editor.tint(), (QList<QPair<int, int>>{{6 + shift, 8}}));
        EXPECT_EQ(editor.coordinator().aiInsertedRange, (TextRange{6 + shift, 8}));
        editor.coordinator().undoAIInsertion();
        // The undo removes the answer and its own line breaks, while the keys typed next to them
        // stay.
        EXPECT_EQ(editor.text(), c.afterUndo);
    }
}

// Keys typed right where text the program put in ends (an answer ending in
// a fence inside a list item leaves the caret at the end of the indentation
// it gave the next line; dictated words leave it after them) are an undo
// step of their own: the text control would join them to the step before.
TEST(AIStreamInsertionTest, KeysTypedRightAfterWhatWentInAreAStepOfTheirOwn)
{
    struct Case {
        const char *what;
        QString note;
        TextRange caret;
        std::function<void(MarkdownEditorCoordinator &)> putIn;
    };
    const Case cases[] = {
        {"an answer ending in a fence in a list item", QStringLiteral("- one\n- two\n"), {5, 0},
         [](MarkdownEditorCoordinator &coordinator) {
             coordinator.textView()->isStreamLocked = true;
             coordinator.isStreamingInsert = true;
             coordinator.streamInsertChunk(QStringLiteral("Run:\n\n```sh\nmake\n```\n"));
             coordinator.finishStreamInsert();
             coordinator.textView()->isStreamLocked = false;
         }},
        {"dictated words", QStringLiteral("Said"), {4, 0},
         [](MarkdownEditorCoordinator &coordinator) {
             coordinator.insertAIText(QStringLiteral(" more"), AIInsertionKind::dictation);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AIEditor editor(c.note, c.caret);
        c.putIn(editor.coordinator());
        // Taken from the editor rather than written out, so the check does not depend on the exact
        // line breaks and indentation the insertion produced.
        const QString putIn = editor.text();
        QTest::keyClicks(&editor.textView(), QStringLiteral("typed"));
        // Without this, keys that never reached the text would make the first undo take back the
        // insertion and blur what failed.
        ASSERT_NE(editor.text(), putIn);
        // The five keys form one step among themselves, so a single undo removes "typed" and stops
        // where the insertion ended.
        editor.undo();
        EXPECT_EQ(editor.text(), putIn);
        editor.undo();
        EXPECT_EQ(editor.text(), c.note);
    }
}
