// The presentation's key table: bare, Shift, Ctrl, Caps Lock, keypad, "/"
// against "?", a key without an action and a key outside the table.
#include "presentation/view/KeyboardHandler.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

using KeyboardHandler::Key;

// Each row is a key press with the action it stands for and whether the view claims it ahead of
// the application's shortcuts.
TEST(KeyboardHandlerTest, KeyTable)
{
    const struct
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        // The text the key produces matters as much as its code. R has one code for both cases,
        // and just the "r" text counts, so Shift and Caps Lock both switch the action off. Ctrl+F
        // yields a control character and matches nothing, while Ctrl+3 still yields "3" and
        // matches.
        const char *text;
        std::optional<Key> expected;
        // A key can match and still not be claimed: with Ctrl held a menu shortcut gets its chance
        // first.
        bool override;
    } rows[] = {
        {Qt::Key_Right, Qt::NoModifier, "", Key::right, true},
        {Qt::Key_Left, Qt::ShiftModifier, "", Key::left, true},
        {Qt::Key_Right, Qt::ControlModifier, "", Key::right, false}, // the menus first
        {Qt::Key_Space, Qt::NoModifier, " ", Key::space, true},
        {Qt::Key_R, Qt::NoModifier, "r", Key::r, true},
        {Qt::Key_R, Qt::ShiftModifier, "R", std::nullopt, false},
        {Qt::Key_R, Qt::NoModifier, "R", std::nullopt, false}, // Caps Lock
        {Qt::Key_F, Qt::ControlModifier, "\x06", std::nullopt, false},
        {Qt::Key_F, Qt::NoModifier, "f", Key::f, true},
        {Qt::Key_W, Qt::AltModifier, "w", std::nullopt, false},
        {Qt::Key_W, Qt::NoModifier, "w", Key::w, true},
        {Qt::Key_Equal, Qt::NoModifier, "=", Key::plus, true},
        {Qt::Key_Plus, Qt::ShiftModifier, "+", Key::plus, true},
        {Qt::Key_Minus, Qt::NoModifier, "-", Key::minus, true},
        {Qt::Key_Plus, Qt::KeypadModifier, "+", std::nullopt, false},
        {Qt::Key_Minus, Qt::KeypadModifier, "-", std::nullopt, false},
        {Qt::Key_1, Qt::KeypadModifier, "1", std::nullopt, false},
        {Qt::Key_1, Qt::NoModifier, "1", Key::one, true},
        {Qt::Key_4, Qt::NoModifier, "4", Key::four, true},
        {Qt::Key_3, Qt::ControlModifier, "3", Key::three, false},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", Key::escape, true},
        {Qt::Key_Question, Qt::ShiftModifier, "?", Key::question, true},
        {Qt::Key_Slash, Qt::NoModifier, "/", std::nullopt, false},
        {Qt::Key_Up, Qt::NoModifier, "", std::nullopt, false},
        {Qt::Key_Down, Qt::NoModifier, "", std::nullopt, false},
        {Qt::Key_A, Qt::NoModifier, "a", std::nullopt, false},
        {Qt::Key_5, Qt::NoModifier, "5", std::nullopt, false},
    };
    for (const auto &row : rows) {
        const QKeyEvent event(QEvent::KeyPress, row.key, row.modifiers, QString::fromLatin1(row.text));
        EXPECT_EQ(KeyboardHandler::keyFor(event), row.expected) << std::hex << row.key << " " << row.modifiers;
        EXPECT_EQ(KeyboardHandler::takesShortcutOverride(event), row.override) << std::hex << row.key;
    }
}

// Keys of the table stop at the capture view whether or not an action is set; the others travel on
// to the parent widget.
TEST(KeyboardHandlerTest, CaptureViewRunsActionsAndPassesTheRestOn)
{
    int keysAtParent = 0;
    struct Parent : QWidget
    {
        int *count;
        // Counts presses and does not call the base class, so the event ends here and each key
        // counts once.
        void keyPressEvent(QKeyEvent *event) override
        {
            if (event->key() != Qt::Key_Shift) // QTest presses Shift itself first
                ++*count;
        }
    } outer;
    outer.count = &keysAtParent;
    // The parent on the stack owns this view and deletes it, so it needs no delete of its own.
    auto *capture = new KeyCaptureView(&outer);
    QStringList calls;
    // Two actions are set and the others stay empty, which the Space press below relies on.
    KeyboardHandler::Actions actions;
    actions.onRight = [&] { calls << QStringLiteral("right"); };
    actions.onQuestion = [&] { calls << QStringLiteral("help"); };
    capture->setActions(actions);
    outer.show();
    capture->setFocus();

    QTest::keyClick(capture, Qt::Key_Right);
    QTest::keyClick(capture, Qt::Key_Right, Qt::NoModifier, 50); // auto-repeat is handled alike
    // The last argument marks the event as auto-repeat, as when a key is held down. It is sent
    // directly because keyClick makes no such events.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(capture, &repeat);
    QTest::keyClick(capture, Qt::Key_Question, Qt::ShiftModifier);
    EXPECT_EQ(calls, (QStringList{"right", "right", "right", "help"}));
    // A table key without an action is consumed; other keys reach the parent.
    QTest::keyClick(capture, Qt::Key_Space);
    EXPECT_EQ(keysAtParent, 0);
    QTest::keyClick(capture, Qt::Key_Down);
    QTest::keyClick(capture, Qt::Key_Slash);
    // Down and "/" are one press each; the releases that keyClick also sends are not counted.
    EXPECT_EQ(keysAtParent, 2);
}
