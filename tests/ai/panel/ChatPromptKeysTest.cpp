/*
 * Checks the prompt's keys at two levels. First a table feeds key, modifiers and editor state to
 * promptKeyAction and compares the action it picks. Then a real ChatPromptEditor gets key events,
 * and the tests look at its text and at the signals for sending and stopping. The editor tests
 * depend on the order of their steps, because text, caret position and recall state carry over
 * from one key to the next.
 */
#include "ai/panel/ChatPromptEditor.h"
#include "ai/panel/ChatPromptKeys.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(ChatPromptKeysTest, KeyTable)
{
    using A = PromptKeyAction;
    const auto shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier, alt = Qt::AltModifier, meta = Qt::MetaModifier;
    const auto keypad = Qt::KeypadModifier;
    struct Case { const char *what; PromptKeyInput input; A action; };
    // Starts from a prompt that holds text. The remaining fields keep their defaults, which the
    // table relies on: not loading, not repeating, nothing recalled, and the caret on both the
    // first and the last line.
    auto key = [](int k, Qt::KeyboardModifiers m = {}) {
        PromptKeyInput in;
        in.key = k;
        in.modifiers = m;
        in.isBlank = false;
        in.isEmpty = false;
        return in;
    };
    // The input is taken by value, so each case changes its own copy.
    auto with = [](PromptKeyInput in, auto change) { change(in); return in; };
    // Consume swallows Enter without sending, so a blank or busy prompt gets no stray line break.
    // Shift takes precedence over Ctrl and hands the key on to the editor, as does an Enter that
    // repeats because it is held down. Up and Down recall only from an empty prompt or from
    // recalled text with the caret on the outer line, so typed text keeps normal caret movement.
    const Case cases[] = {
        {"Enter blank", with(key(Qt::Key_Return), [](auto &i) { i.isBlank = true; }), A::Consume},
        {"Enter text", key(Qt::Key_Return), A::Send},
        {"Enter loading", with(key(Qt::Key_Return), [](auto &i) { i.isLoading = true; }), A::Consume},
        {"Shift+Enter", key(Qt::Key_Return, shift), A::PassOn},
        {"Shift+Ctrl+Enter", key(Qt::Key_Return, shift | ctrl), A::PassOn},
        {"Ctrl+Enter", key(Qt::Key_Return, ctrl), A::Send},
        {"Alt+Enter", key(Qt::Key_Return, alt), A::Send},
        {"Meta+Enter", key(Qt::Key_Return, meta), A::Send},
        {"keypad Enter", key(Qt::Key_Enter, keypad), A::Send},
        {"held Enter repeats", with(key(Qt::Key_Return), [](auto &i) { i.isAutoRepeat = true; }), A::PassOn},
        {"Up empty", with(key(Qt::Key_Up), [](auto &i) { i.isEmpty = i.isBlank = true; }), A::RecallEarlier},
        {"Up typed text", key(Qt::Key_Up), A::PassOn},
        {"Up recalled, first line", with(key(Qt::Key_Up), [](auto &i) { i.showsRecall = true; }), A::RecallEarlier},
        {"Up recalled, lower line",
         with(key(Qt::Key_Up), [](auto &i) { i.showsRecall = true; i.caretOnFirstLine = false; }), A::PassOn},
        {"Shift+Up empty", with(key(Qt::Key_Up, shift), [](auto &i) { i.isEmpty = true; }), A::PassOn},
        {"Down recalled, last line", with(key(Qt::Key_Down), [](auto &i) { i.showsRecall = true; }), A::RecallLater},
        {"Down recalled, upper line",
         with(key(Qt::Key_Down), [](auto &i) { i.showsRecall = true; i.caretOnLastLine = false; }), A::PassOn},
        {"Down typed text", key(Qt::Key_Down), A::PassOn},
        {"Escape loading", with(key(Qt::Key_Escape), [](auto &i) { i.isLoading = true; }), A::Stop},
        {"Escape idle", key(Qt::Key_Escape), A::PassOn},
    };
    for (const Case &c : cases)
        EXPECT_EQ(promptKeyAction(c.input), c.action) << c.what;
}

TEST(ChatPromptKeysTest, EditorSendsBreaksLinesAndRecalls)
{
    ChatPromptEditor editor;
    // The source lists messages from oldest to newest, so recall starts at the end of the list.
    editor.setRecallSource([] { return QStringList{QStringLiteral("first"), QStringLiteral("second\ntwo lines")}; });
    editor.show();
    QSignalSpy sends(&editor, &ChatPromptEditor::sendRequested);

    QTest::keyClick(&editor, Qt::Key_Return);
    EXPECT_EQ(sends.count(), 0);
    // The key was consumed: there is neither a signal nor a line break.
    EXPECT_TRUE(editor.toPlainText().isEmpty());

    QTest::keyClicks(&editor, QStringLiteral("hi"));
    QTest::keyClick(&editor, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("hi\n"));
    QTest::keyClick(&editor, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(sends.count(), 1);
    // Sending only emits the signal. The editor leaves its text alone, so clearing it is up to
    // whoever handles the signal.
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("hi\n"));
    editor.setIsLoading(true);
    QTest::keyClick(&editor, Qt::Key_Return, Qt::ControlModifier);
    // The count is still the one from before: while a reply loads, Enter is swallowed, even with
    // Ctrl.
    EXPECT_EQ(sends.count(), 1);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("hi\n"));
    editor.setIsLoading(false);

    // Up in an empty prompt takes the last message; the caret is on its last
    // line, so Up first moves within it, then recalls the earlier one.
    editor.clear();
    QTest::keyClick(&editor, Qt::Key_Up);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("second\ntwo lines"));
    QTest::keyClick(&editor, Qt::Key_Up);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("second\ntwo lines"));
    QTest::keyClick(&editor, Qt::Key_Up);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("first"));
    // There is nothing before the oldest message, so Up stays on it and does not wrap round or
    // clear the prompt.
    QTest::keyClick(&editor, Qt::Key_Up);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("first"));
    // "first" has a single line, so the caret is on its last line as well and one Down goes on to
    // the later message.
    QTest::keyClick(&editor, Qt::Key_Down);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("second\ntwo lines"));
    // Going past the newest message leads back to the empty prompt from which recall began.
    QTest::keyClick(&editor, Qt::Key_Down);
    EXPECT_TRUE(editor.toPlainText().isEmpty());

    // Once edited, the text is the user's: Up moves the caret only.
    QTest::keyClick(&editor, Qt::Key_Up);
    QTest::keyClicks(&editor, QStringLiteral("!"));
    // Two presses are needed for the check to mean anything: the first moves to the upper line,
    // and the second would recall "first" if the text still counted as recalled.
    QTest::keyClick(&editor, Qt::Key_Up);
    QTest::keyClick(&editor, Qt::Key_Up);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("second\ntwo lines!"));
}

TEST(ChatPromptKeysTest, EscapeIsClaimedOnlyWhileLoading)
{
    ChatPromptEditor editor;
    QSignalSpy stops(&editor, &ChatPromptEditor::stopRequested);
    // Qt sends ShortcutOverride before it looks for shortcuts. A widget that accepts it gets the
    // key as an ordinary press; left unaccepted, Escape stays available to shortcuts elsewhere in
    // the window.
    QKeyEvent idle(QEvent::ShortcutOverride, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&editor, &idle);
    EXPECT_FALSE(idle.isAccepted());
    editor.setIsLoading(true);
    QKeyEvent busy(QEvent::ShortcutOverride, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&editor, &busy);
    EXPECT_TRUE(busy.isAccepted());
    QTest::keyClick(&editor, Qt::Key_Escape);
    EXPECT_EQ(stops.count(), 1);
}
