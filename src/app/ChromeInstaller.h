#pragma once

class MainWindowView;

// Puts the window toolbar, the status bar, the AI streaming bar and undo pill
// and the focus-mode controls into a document window's slots.
void installChrome(MainWindowView &view);
