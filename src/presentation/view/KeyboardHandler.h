#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;

// The presentation's keys: which key press names which of its fourteen
// actions. Keys are read by their Qt key, so the letters follow the user's
// keyboard layout.
namespace KeyboardHandler {

enum class Key { right, left, space, r, f, w, plus, minus, one, two, three, four, escape, question };

// The action a key press names, or none for a key that passes on: R, F and
// W only bare (no modifier, no Caps Lock), keypad keys never, "?" but not
// "/", the others whatever modifiers are held.
std::optional<Key> keyFor(int key, Qt::KeyboardModifiers modifiers, const QString &text);
std::optional<Key> keyFor(const QKeyEvent &event);

// Whether the key is the presentation's before any shortcut of the window:
// a table key without Ctrl, Alt or Meta. Combinations go to the menus first.
bool takesShortcutOverride(const QKeyEvent &event);

// One optional action per key, all empty at first.
struct Actions
{
    std::function<void()> onRight, onLeft, onSpace, onR, onF, onW, onPlus, onMinus;
    std::function<void()> on1, on2, on3, on4, onEscape, onQuestion;

    const std::function<void()> &action(Key key) const;
};

} // namespace KeyboardHandler

// The invisible widget that holds the keyboard focus while a presentation
// shows and turns key presses into its actions. A key of the table is
// consumed even when its action is empty; any other key passes on to the
// parent. No keyboard grab: the window manager's keys stay its own.
class KeyCaptureView : public QWidget
{
    Q_OBJECT

public:
    explicit KeyCaptureView(QWidget *parent = nullptr);

    void setActions(KeyboardHandler::Actions actions) { m_actions = std::move(actions); }
    const KeyboardHandler::Actions &actions() const { return m_actions; }

    // Runs the press's action; true when the press was the presentation's
    // (whether or not an action was set). Also used for presses that reach
    // the slide page first.
    bool handleKeyPress(const QKeyEvent &event);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    KeyboardHandler::Actions m_actions;
};
