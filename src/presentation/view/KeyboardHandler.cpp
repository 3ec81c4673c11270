/*
 * Translates key presses into presentation actions and runs them. keyFor() is the one place that
 * decides whether a press belongs to the presentation; both the shortcut check and the press
 * handler ask it. A press can reach KeyCaptureView first as a ShortcutOverride event, which claims
 * it ahead of the window's shortcuts, and then as a key press, which looks up the callback and
 * calls it.
 */
#include "presentation/view/KeyboardHandler.h"

#include <QKeyEvent>

namespace KeyboardHandler {

namespace {

// A letter typed in upper case without Shift: Caps Lock is on (Qt reports
// no modifier for it).
bool capsLockShows(Qt::KeyboardModifiers modifiers, const QString &text)
{
    return !(modifiers & Qt::ShiftModifier) && text.size() == 1 && text.at(0).isUpper();
}

} // namespace

std::optional<Key> keyFor(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    if (modifiers & Qt::KeypadModifier)
        return std::nullopt;
    // Only the letters look at this flag, so Ctrl+F stays free for a menu while a shifted arrow
    // still moves.
    const bool bare = (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier && !capsLockShows(modifiers, text);
    switch (key) {
    case Qt::Key_Right:
        return Key::right;
    case Qt::Key_Left:
        return Key::left;
    case Qt::Key_Space:
        return Key::space;
    case Qt::Key_R:
        return bare ? std::optional(Key::r) : std::nullopt;
    case Qt::Key_F:
        return bare ? std::optional(Key::f) : std::nullopt;
    case Qt::Key_W:
        return bare ? std::optional(Key::w) : std::nullopt;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return Key::plus;
    case Qt::Key_Minus:
        return Key::minus;
    case Qt::Key_1:
        return Key::one;
    case Qt::Key_2:
        return Key::two;
    case Qt::Key_3:
        return Key::three;
    case Qt::Key_4:
        return Key::four;
    case Qt::Key_Escape:
        return Key::escape;
    case Qt::Key_Question:
        return Key::question;
    default:
        return std::nullopt;
    }
}

std::optional<Key> keyFor(const QKeyEvent &event)
{
    return keyFor(event.key(), event.modifiers(), event.text());
}

bool takesShortcutOverride(const QKeyEvent &event)
{
    // Shift is left out because "?" and "+" need it on many keyboard layouts.
    constexpr Qt::KeyboardModifiers combining = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return keyFor(event) && !(event.modifiers() & combining);
}

const std::function<void()> &Actions::action(Key key) const
{
    switch (key) {
    case Key::right:
        return onRight;
    case Key::left:
        return onLeft;
    case Key::space:
        return onSpace;
    case Key::r:
        return onR;
    case Key::f:
        return onF;
    case Key::w:
        return onW;
    case Key::plus:
        return onPlus;
    case Key::minus:
        return onMinus;
    case Key::one:
        return on1;
    case Key::two:
        return on2;
    case Key::three:
        return on3;
    case Key::four:
        return on4;
    case Key::escape:
        return onEscape;
    case Key::question:
        return onQuestion;
    }
    // Reached only with a value outside the enum; a function that returns a reference must still
    // return one.
    return onRight;
}

} // namespace KeyboardHandler

KeyCaptureView::KeyCaptureView(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // With input methods on, a letter could go into composing text instead of arriving as a plain
    // press.
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

bool KeyCaptureView::handleKeyPress(const QKeyEvent &event)
{
    const std::optional<KeyboardHandler::Key> key = KeyboardHandler::keyFor(event);
    if (!key)
        return false;
    // Copied: the action may end the presentation and this view with it.
    const std::function<void()> action = m_actions.action(*key);
    // An empty action is skipped, yet the press still counts as handled. Nothing after the call
    // may touch a member, as the view may be gone.
    if (action)
        action();
    return true;
}

bool KeyCaptureView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && KeyboardHandler::takesShortcutOverride(*static_cast<QKeyEvent *>(event))) {
        // Accepting makes Qt deliver the key as an ordinary press instead of triggering a
        // shortcut.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void KeyCaptureView::keyPressEvent(QKeyEvent *event)
{
    if (handleKeyPress(*event)) {
        event->accept();
        return;
    }
    event->ignore();
}
