#include "editor/BlockRepaintLayout.h"
#include "editor/HighlightingTextView.h"

#include "TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A view showing one line of hundreds of thousands of characters of words,
// laid out at its width, with the focus; keys and clicks as a user gives
// them. While typed into, the line waits to be laid out until typing pauses.
class HugeLineEditingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static const char *const words[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "markdown", "extraordinarily"};
        while (original.size() < 600000)
            original += QLatin1String(words[(original.size() * 7 / 5) % std::size(words)]) + QLatin1Char(' ');
        view.resize(500, 400);
        view.setDocumentText(original);
        view.show();
        view.activateWindow();
        view.setFocus();
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == &view; }, 10000));
        ASSERT_TRUE(waitUntil([&] { return line().layout()->lineCount() > 0; }, 60000));
        layout = qobject_cast<BlockRepaintLayout *>(view.document()->documentLayout());
        ASSERT_TRUE(layout);
        for (int i = 0; i < line().layout()->lineCount(); ++i)
            originalStarts << line().layout()->lineAt(i).textStart();
    }

    QTextBlock line() const { return view.document()->firstBlock(); }
    bool waiting() const { return layout->waitingBlock().isValid(); }

    void key(int key, const QString &text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(&view, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(&view, &release);
        QCoreApplication::processEvents();
    }
    void type(const QString &text)
    {
        for (QChar c : text)
            key(c == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_A, QString(c));
    }
    void click(const QPoint &point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF global = view.viewport()->mapToGlobal(QPointF(point));
        QMouseEvent press(QEvent::MouseButtonPress, point, global, Qt::LeftButton, Qt::LeftButton, modifiers);
        QApplication::sendEvent(view.viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, point, global, Qt::LeftButton, Qt::NoButton, modifiers);
        QApplication::sendEvent(view.viewport(), &release);
        QCoreApplication::processEvents();
    }
    void placeCaret(int position)
    {
        QTextCursor cursor = view.textCursor();
        cursor.setPosition(position);
        view.setTextCursor(cursor);
        QCoreApplication::processEvents();
    }

    // The lines' starts while the line waits (from the layout's table), then
    // those Qt lays it out in.
    QList<int> waitingStarts() const
    {
        QList<int> starts;
        const WrappedLineTable &lines = layout->waitingLines();
        for (int i = 0; i < lines.lineCount(); ++i)
            starts << lines.lineStart(i);
        return starts;
    }
    QList<int> laidOutStarts()
    {
        layout->layOutWaitingBlock();
        QList<int> starts;
        for (int i = 0; i < line().layout()->lineCount(); ++i)
            starts << line().layout()->lineAt(i).textStart();
        return starts;
    }

    QString original;
    QList<int> originalStarts;
    HighlightingTextView view;
    BlockRepaintLayout *layout = nullptr;
};

} // namespace

// Keys typed at the end and in the middle (letters, spaces, backspaces) go in
// without the line being laid out again, its lines follow them as Qt would
// lay them out, the view is drawn as it is once laid out, and each run of
// typing undoes as one step.
TEST_F(HugeLineEditingTest, TypingLeavesTheLineAsQtLaysItOut)
{
    // Without a caret drawn, the view is the same whoever draws it.
    view.setCursorWidth(0);
    view.moveCursor(QTextCursor::End);
    type(QStringLiteral("typed at the end"));
    ASSERT_TRUE(waiting());
    EXPECT_EQ(line().layout()->lineCount(), 0) << "laid out again while typing";
    EXPECT_EQ(view.documentText(), original + QStringLiteral("typed at the end"));
    EXPECT_EQ(line().lineCount(), layout->waitingLines().lineCount());
    // The caret's line is in view: the view scrolled with the new lines.
    EXPECT_GT(view.verticalScrollBar()->value(), 0);
    const QImage drawnWaiting = view.viewport()->grab().toImage();
    ASSERT_TRUE(waiting()) << "drawing laid it out";
    const QList<int> starts = waitingStarts();
    EXPECT_EQ(starts, laidOutStarts());
    EXPECT_EQ(view.viewport()->grab().toImage(), drawnWaiting);

    const int middle = int(original.size()) / 2;
    placeCaret(middle);
    type(QStringLiteral("extraordinarily long words in the middle "));
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Backspace);
    type(QStringLiteral("le"));
    ASSERT_TRUE(waiting());
    const QString edited = original.left(middle) + QStringLiteral("extraordinarily long words in the middle")
                           + original.mid(middle) + QStringLiteral("typed at the end");
    EXPECT_TRUE(view.documentText() == edited);
    const QImage middleWaiting = view.viewport()->grab().toImage();
    EXPECT_EQ(waitingStarts(), laidOutStarts());
    EXPECT_EQ(view.viewport()->grab().toImage(), middleWaiting);

    // "le", the backspaces, the words in the middle, then the text at the end.
    for (const QString &text : {original.left(middle) + QStringLiteral("extraordinarily long words in the midd") + original.mid(middle) + QStringLiteral("typed at the end"),
                                original.left(middle) + QStringLiteral("extraordinarily long words in the middle ") + original.mid(middle) + QStringLiteral("typed at the end"),
                                original + QStringLiteral("typed at the end"), original}) {
        view.undo();
        QCoreApplication::processEvents();
        EXPECT_TRUE(view.documentText() == text);
    }
    if (waiting())
        EXPECT_EQ(waitingStarts(), originalStarts);
    EXPECT_EQ(laidOutStarts(), originalStarts);
}

// Capitals come with Shift pressed and released around them: a modifier
// alone, with its shortcut check, leaves the line waiting.
TEST_F(HugeLineEditingTest, ShiftForCapitalsLeavesTheLineWaiting)
{
    view.moveCursor(QTextCursor::End);
    type(QStringLiteral("a"));
    ASSERT_TRUE(waiting());
    for (const QChar c : QStringLiteral("HELLO")) {
        QTest::keyPress(&view, Qt::Key_Shift);
        QCoreApplication::processEvents();
        ASSERT_TRUE(waiting()) << "laid out at Shift before " << c.toLatin1();
        QTest::keyClick(&view, c.toLatin1(), Qt::ShiftModifier);
        QTest::keyRelease(&view, Qt::Key_Shift, Qt::ShiftModifier);
        QCoreApplication::processEvents();
        ASSERT_TRUE(waiting()) << "laid out at " << c.toLatin1();
    }
    EXPECT_EQ(line().layout()->lineCount(), 0);
    EXPECT_TRUE(view.documentText() == original + QStringLiteral("aHELLO"));
    EXPECT_EQ(waitingStarts(), laidOutStarts());
}

// An edited line waits for its layout for as long as nothing needs it, however
// long the typing pauses: laying megabytes out takes a good part of a second,
// and a key that came meanwhile (the next paste, an undo) would wait for it.
// The first caret move lays it out.
TEST_F(HugeLineEditingTest, AnEditedLineIsLaidOutOnlyWhenSomethingNeedsIt)
{
    view.moveCursor(QTextCursor::End);
    type(QStringLiteral("typed"));
    QApplication::clipboard()->setText(QStringLiteral(" pasted"));
    key(Qt::Key_V, {}, Qt::ControlModifier);
    ASSERT_TRUE(waiting());
    EXPECT_FALSE(waitUntil([&] { return !waiting() || line().layout()->lineCount() > 0; }, 2500));
    key(Qt::Key_Left);
    EXPECT_FALSE(waiting());
    EXPECT_GT(line().layout()->lineCount(), 0);
    EXPECT_TRUE(view.documentText() == original + QStringLiteral("typed pasted"));
}

// Reading the text after an edit longer than the characters read one by one
// (the preview reads it a moment after every edit) leaves the line waiting:
// read through a cursor, the line was laid out at the first read after the
// edit, which holds the keys typed meanwhile for hundreds of milliseconds.
TEST_F(HugeLineEditingTest, ReadingTheTextAfterALongPasteLeavesTheLineWaiting)
{
    ASSERT_TRUE(view.documentText() == original);
    QString pasted;
    while (pasted.size() < 70000)
        pasted += QStringLiteral(" pasted words");
    view.moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(pasted);
    key(Qt::Key_V, {}, Qt::ControlModifier);
    ASSERT_TRUE(waiting());
    EXPECT_TRUE(view.documentText() == original + pasted);
    EXPECT_TRUE(waiting());
}

// Once typed into, the caret moves by lines, goes to a line's start and end
// and is placed by a click as it is in a line laid out all along.
TEST_F(HugeLineEditingTest, TheCaretMovesAndIsPlacedAsInALaidOutLine)
{
    view.moveCursor(QTextCursor::End);
    type(QStringLiteral("more words to wrap onto a line of their own at the end"));
    ASSERT_TRUE(waiting());
    const int caret = view.textCursor().position();
    key(Qt::Key_Home);
    ASSERT_FALSE(waiting());
    const QTextLayout *laidOut = line().layout();
    const QTextLine last = laidOut->lineForTextPosition(caret);
    EXPECT_EQ(view.textCursor().position(), last.textStart());
    key(Qt::Key_End);
    EXPECT_EQ(view.textCursor().position(), caret);

    type(QStringLiteral(" x"));
    ASSERT_TRUE(waiting());
    key(Qt::Key_Up);
    const int up = view.textCursor().position();
    EXPECT_EQ(line().layout()->lineForTextPosition(up).lineNumber(), line().layout()->lineForTextPosition(caret + 2).lineNumber() - 1);
    key(Qt::Key_Down);
    EXPECT_EQ(view.textCursor().position(), caret + 2);

    // A click on a character of a line shown, after typing.
    type(QStringLiteral("y"));
    ASSERT_TRUE(waiting());
    const int target = caret - 40;
    QTextCursor at(view.document());
    at.setPosition(target);
    const QRect gap = view.cursorRect(at);
    click(QPoint(gap.left() + 1, gap.center().y()));
    EXPECT_EQ(view.textCursor().position(), target);
}

// A selection made with Shift and the arrows after typing copies what was
// typed; the selection is drawn where it is once laid out.
TEST_F(HugeLineEditingTest, AShiftSelectionAfterTypingCopiesWhatWasTyped)
{
    view.moveCursor(QTextCursor::End);
    type(QStringLiteral("copied"));
    ASSERT_TRUE(waiting());
    for (int i = 0; i < 6; ++i)
        key(Qt::Key_Left, {}, Qt::ShiftModifier);
    key(Qt::Key_C, {}, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("copied"));
    // Typed over, the selection goes; the line keeps its text.
    type(QStringLiteral("pasted"));
    EXPECT_TRUE(view.documentText() == original + QStringLiteral("pasted"));
}

// A view made narrower while the line waits wraps it at the new width, and a
// larger font wraps it anew.
TEST_F(HugeLineEditingTest, ResizingReWrapsAWaitingLine)
{
    view.moveCursor(QTextCursor::End);
    type(QStringLiteral("before the resize"));
    ASSERT_TRUE(waiting());
    const int linesBefore = line().lineCount();
    view.resize(350, 400);
    ASSERT_TRUE(waitUntil([&] { return line().layout()->lineCount() > linesBefore; }, 60000));
    EXPECT_FALSE(waiting());
    EXPECT_EQ(line().lineCount(), line().layout()->lineCount());
    EXPECT_LE(line().layout()->boundingRect().width(), view.viewport()->width());
    type(QStringLiteral(" and after"));
    ASSERT_TRUE(waiting());
    EXPECT_EQ(waitingStarts(), laidOutStarts());
    EXPECT_TRUE(view.documentText() == original + QStringLiteral("before the resize and after"));

    // So does a larger font (which the document reports as a change of no text).
    type(QStringLiteral("!"));
    ASSERT_TRUE(waiting());
    const int linesBeforeFont = line().lineCount();
    QFont larger = view.font();
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    view.setFont(larger);
    QCoreApplication::processEvents();
    const QList<int> shown = waiting() ? waitingStarts() : QList<int>();
    const QList<int> laidOut = laidOutStarts();
    EXPECT_GT(laidOut.size(), linesBeforeFont);
    if (!shown.isEmpty())
        EXPECT_EQ(shown, laidOut);
    EXPECT_EQ(line().lineCount(), line().layout()->lineCount());
}

namespace {

// One step of the edits below: the caret placed or a selection made (anchor
// and caret, from the start of the edited stretch), a key, or text put on
// the clipboard.
struct Step
{
    enum Kind { Place, Key, Clipboard } kind;
    bool operator==(const Step &) const = default;
    int anchor = 0;
    int position = 0;
    int key = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text;
};

Step place(int anchor, int position = -1)
{
    return Step{Step::Place, anchor, position < 0 ? anchor : position};
}
Step press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {})
{
    return Step{Step::Key, 0, 0, key, modifiers, text};
}
Step clipboard(const QString &text)
{
    return Step{Step::Clipboard, 0, 0, 0, Qt::NoModifier, text};
}

} // namespace

// Delete, Backspace (of a character, a selection), a paste of a few words or
// of kilobytes (at the caret, over a selection), a cut, and the undo and redo
// of all of them go in without the line being laid out again. After each, the
// text, the caret, the selection and the clipboard are those of the same edits
// in a short line, which the text view makes as Qt does; undo and redo step
// through the same texts; the lines are those Qt lays the line out in, and
// the view is drawn as it is once laid out.
TEST_F(HugeLineEditingTest, DeletePasteCutAndUndoGoInAsInAShortLine)
{
    view.setCursorWidth(0);
    const QString edited = QStringLiteral("a few words over the quick brown fox and more words to edit ");
    const int middle = int(original.size()) / 2;
    const QString before = original.left(middle);
    const QString after = original.mid(middle);
    view.setDocumentText(before + edited + after);
    ASSERT_TRUE(waitUntil([&] { return line().layout()->lineCount() > 0; }, 60000));
    HighlightingTextView reference;
    reference.resize(500, 400);
    const QString shortBefore = QStringLiteral("a short line ");
    const QString shortAfter = QStringLiteral(" that ends here");
    reference.setDocumentText(shortBefore + edited + shortAfter);
    reference.show();

    const QString kilobytes = QStringLiteral("pasted words of plain text ").repeated(152);
    const QList<Step> steps{
        place(4), press(Qt::Key_Delete), press(Qt::Key_Delete), press(Qt::Key_Backspace), press(Qt::Key_Delete),
        place(8), press(Qt::Key_Delete), press(Qt::Key_Delete), place(11), press(Qt::Key_Backspace),
        place(6), press(Qt::Key_Delete), press(Qt::Key_Delete), press(Qt::Key_Backspace),
        clipboard(QStringLiteral("a few words")), press(Qt::Key_V, Qt::ControlModifier), press(Qt::Key_X, Qt::NoModifier, QStringLiteral("x")),
        place(12), press(Qt::Key_Delete), press(Qt::Key_Delete),
        place(30, 20), press(Qt::Key_Delete), place(22, 26), press(Qt::Key_Backspace),
        clipboard(kilobytes), press(Qt::Key_V, Qt::ControlModifier), place(8, 40), press(Qt::Key_V, Qt::ControlModifier),
        press(Qt::Key_Y, Qt::NoModifier, QStringLiteral("y")), place(50, 10), press(Qt::Key_X, Qt::ControlModifier),
        place(3), press(Qt::Key_V, Qt::ControlModifier)};
    const int firstLaidOutAgain = int(steps.indexOf(place(30, 20)));
    const auto apply = [&](HighlightingTextView &target, const Step &step, int offset) {
        switch (step.kind) {
        case Step::Place: {
            QTextCursor cursor = target.textCursor();
            cursor.setPosition(offset + step.anchor);
            cursor.setPosition(offset + step.position, QTextCursor::KeepAnchor);
            target.setTextCursor(cursor);
            break;
        }
        case Step::Key:
            QTest::keyClick(&target, Qt::Key(step.key), step.modifiers);
            break;
        case Step::Clipboard:
            QApplication::clipboard()->setText(step.text);
            break;
        }
        QCoreApplication::processEvents();
    };
    const int offset = int(before.size());
    const int shortOffset = int(shortBefore.size());
    // The huge line's text between the unchanged ends, the caret and the
    // anchor from there; the same of the short line.
    using State = std::tuple<QString, int, int>;
    const auto state = [](const HighlightingTextView &target, int offset, int tail) {
        const QString text = target.documentText();
        return State{text.mid(offset, text.size() - offset - tail), target.textCursor().position() - offset,
                     target.textCursor().anchor() - offset};
    };
    const auto hugeState = [&] {
        EXPECT_TRUE(view.documentText().startsWith(before) && view.documentText().endsWith(after));
        return state(view, offset, int(after.size()));
    };
    const auto shortState = [&] { return state(reference, shortOffset, int(shortAfter.size())); };
    QList<State> states{shortState()};
    for (int i = 0; i < steps.size(); ++i) {
        const Step &step = steps.at(i);
        const bool selection = view.textCursor().hasSelection();
        apply(view, step, offset);
        // Placing the caret lays the line out. The line repeats a short run
        // of words: an edit that moves a word to the next line can move the
        // breaks of every line after it, and the table gives up following it
        // within a bounded stretch (the line is laid out again, as before, and
        // the edit is exact all the same). The edits before the selections
        // keep the breaks after them.
        if (step.kind == Step::Key && !selection && i < firstLaidOutAgain)
            ASSERT_EQ(line().layout()->lineCount(), 0) << "laid out at step " << i;
        const QString clipped = QApplication::clipboard()->text();
        apply(reference, step, shortOffset);
        ASSERT_EQ(hugeState(), shortState()) << "step " << i;
        EXPECT_EQ(QApplication::clipboard()->text(), clipped) << "step " << i;
        if (step.kind == Step::Key)
            states << shortState();
        if (i + 1 == firstLaidOutAgain) {
            // The line waits: drawn from the table as it is once laid out.
            ASSERT_TRUE(waiting());
            const QImage drawnWaiting = view.viewport()->grab().toImage();
            EXPECT_EQ(waitingStarts(), laidOutStarts());
            EXPECT_EQ(view.viewport()->grab().toImage(), drawnWaiting);
            // An undo and a redo there go in the same way (once the view has
            // taken the laid-out line's size).
            QCoreApplication::processEvents();
            for (const Step &key : {press(Qt::Key_Z, Qt::ControlModifier), press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier)}) {
                apply(view, key, offset);
                EXPECT_EQ(line().layout()->lineCount(), 0) << "laid out by " << (key.modifiers & Qt::ShiftModifier ? "a redo" : "an undo");
                apply(reference, key, shortOffset);
                ASSERT_EQ(hugeState(), shortState());
            }
            EXPECT_EQ(waitingStarts(), laidOutStarts());
        }
    }
    if (waiting()) {
        const QImage drawnWaiting = view.viewport()->grab().toImage();
        EXPECT_EQ(waitingStarts(), laidOutStarts());
        EXPECT_EQ(view.viewport()->grab().toImage(), drawnWaiting);
    }

    // Undo all the way, then redo all the way: the same steps as in the short line.
    for (const bool redo : {false, true}) {
        for (int i = 0; i < steps.size(); ++i) {
            const Step key = redo ? press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier) : press(Qt::Key_Z, Qt::ControlModifier);
            apply(view, key, offset);
            apply(reference, key, shortOffset);
            ASSERT_EQ(hugeState(), shortState()) << (redo ? "redo " : "undo ") << i;
        }
        EXPECT_EQ(std::get<0>(hugeState()), std::get<0>(redo ? states.last() : states.first()));
        if (waiting())
            EXPECT_EQ(waitingStarts(), laidOutStarts());
    }
}

// A paste is an undo step of its own, in a short line as in a huge one:
// neither the text typed before it, nor another paste at the same place, nor
// the text typed after it joins it, and the typing after it still goes in
// and comes out as one step. Redo brings every step back in turn.
TEST_F(HugeLineEditingTest, APasteIsAnUndoStepOfItsOwn)
{
    HighlightingTextView shortLine;
    shortLine.resize(500, 400);
    shortLine.setDocumentText(QStringLiteral("a short line"));
    shortLine.show();
    QApplication::clipboard()->setText(QStringLiteral("[pasted]"));
    for (HighlightingTextView *target : {&shortLine, &view}) {
        SCOPED_TRACE(target == &view ? "huge line" : "short line");
        const auto press = [target](int key, Qt::KeyboardModifiers modifiers) {
            QTest::keyClick(target, Qt::Key(key), modifiers);
            QCoreApplication::processEvents();
        };
        const auto type = [&](const QString &text) {
            for (const QChar c : text) {
                QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(c));
                QApplication::sendEvent(target, &typed);
                QCoreApplication::processEvents();
            }
        };
        const QString start = target->documentText();
        target->moveCursor(QTextCursor::End);
        QStringList texts{start};
        type(QStringLiteral("ab"));
        texts << start + QStringLiteral("ab");
        press(Qt::Key_V, Qt::ControlModifier);
        texts << texts.last() + QStringLiteral("[pasted]");
        press(Qt::Key_V, Qt::ControlModifier);
        texts << texts.last() + QStringLiteral("[pasted]");
        type(QStringLiteral("cd"));
        texts << texts.last() + QStringLiteral("cd");
        ASSERT_TRUE(target->documentText() == texts.last());
        for (qsizetype i = texts.size() - 2; i >= 0; --i) {
            press(Qt::Key_Z, Qt::ControlModifier);
            ASSERT_TRUE(target->documentText() == texts.at(i)) << "undo back to step " << i;
        }
        for (qsizetype i = 1; i < texts.size(); ++i) {
            press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            ASSERT_TRUE(target->documentText() == texts.at(i)) << "redo of step " << i;
        }
    }
}
