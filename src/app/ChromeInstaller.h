#pragma once

#include <functional>

class MainWindowView;

// Puts the window toolbar, the status bar, the AI streaming bar and undo pill,
// the focus-mode controls, the two pane bars and the split divider into a
// document window's slots. `openSettings` brings up the settings window (the
// theme menu's "Custom Theme...").
void installChrome(MainWindowView &view, std::function<void()> openSettings = {});
