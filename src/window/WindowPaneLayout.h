#pragma once

#include "window/PaneLayout.h"

class SharedWindowSettings;
class WindowState;

// The pane layout a window's state and shared settings give for a content
// row `rowWidth` wide: what the row places, and what the split divider drags
// over. `sideColumnAlone`: the user asked for the side column while the row
// was too narrow for it beside a pane (PaneLayout::Inputs).
PaneLayout windowPaneLayout(const WindowState &state, const SharedWindowSettings &settings, double rowWidth,
                            bool sideColumnAlone = false);
