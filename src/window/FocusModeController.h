#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class WindowState;

// Focus mode of one document window: entering and leaving it, the tab bar of
// the window holding the document (hidden while focus mode lasts when it
// showed before, and kept hidden when tabs are added meanwhile), and the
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
    ~FocusModeController() override;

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
    void releaseTabBar();

    WindowState &m_state;
    QWidget &m_content;
    bool m_tabBarWasVisible = true;
    // The window whose tab bar this document hid, until it is shown again.
    QPointer<QWidget> m_tabBarWindow;
};
