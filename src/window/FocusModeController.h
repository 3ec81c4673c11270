#pragma once

#include <QObject>

class QWidget;
class WindowState;

// Focus mode of one document window: entering and leaving it, whether the
// tab bar of the window holding the document showed as it began (that window
// hides its bar while any of its documents is in focus mode), and the
// reveal of the focus-mode title and controls when the pointer moves over
// the window while they are hidden. The controls' own 2 s hide delay and the
// reveal on entering them are the focus-mode overlay's.
class FocusModeController : public QObject
{
    Q_OBJECT

public:
    // `content` is the document's view: its top-level window holds the tab
    // bar, and pointer movement over it reveals the controls.
    FocusModeController(WindowState &state, QWidget &content);

    void enterFocusMode();
    void exitFocusMode();
    void toggleFocusMode();

    // Whether the tab bar showed when focus mode began (true before the
    // first time).
    bool tabBarWasVisibleBeforeFocusMode() const { return m_tabBarWasVisible; }

protected:
    // Pointer movement reaches the top-level window before any child widget
    // (which may take it without passing it on), so it is watched there.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowState &m_state;
    QWidget &m_content;
    bool m_tabBarWasVisible = true;
};
