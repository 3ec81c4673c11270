#pragma once

class QWidget;

// Full screen of a top-level window, one way for the whole program (the View
// menu, the presentation's F key and button).
namespace WindowFullScreen {

// Enters full screen, or leaves it when the window is in full screen already;
// nothing for no window.
void toggle(QWidget *window);

} // namespace WindowFullScreen
