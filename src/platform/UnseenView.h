#pragma once

class QWidget;

namespace UnseenView {

// Shows `view`, a widget of a window of its own, so that it lays out,
// draws and loads as a shown one while the user never sees it and it never
// takes the keyboard: a page measured and printed to PDF, a diagram drawn
// to a picture. Such work runs while the user types (the PDF preview is
// made again at each pause), so a window that came up for it would take the
// keys typed next, and Ctrl+Q, for as long as it lived.
//
// Qt keeps a widget marked not to show on screen off the screen, but a web
// view drawn through OpenGL maps a window of its own all the same. So the
// window is also one the window manager leaves alone (it neither places,
// shows a frame for nor activates it), that never takes the keyboard, and
// that lies far off every screen. Call before the view is first shown, once
// it has the size it starts with.
void show(QWidget &view);

} // namespace UnseenView
