#include "window/WindowPaneLayout.h"

#include "window/SharedWindowSettings.h"
#include "window/WindowState.h"

PaneLayout windowPaneLayout(const WindowState &state, const SharedWindowSettings &settings, double rowWidth)
{
    PaneLayout::Inputs inputs;
    inputs.rowWidth = rowWidth;
    inputs.viewMode = state.viewMode();
    inputs.showOutlineSidebar = state.showOutlineSidebar();
    inputs.isEditorMaximized = state.isEditorMaximized();
    inputs.isPreviewMaximized = state.isPreviewMaximized();
    inputs.isSideColumnVisible = state.isSideColumnVisible();
    inputs.aiPanelOnLeft = settings.aiPanelOnLeft();
    inputs.sidebarWidth = state.sidebarWidth();
    inputs.sidebarLiveDragWidth = state.sidebarLiveDragWidth();
    inputs.splitRatio = state.splitRatio();
    const PaneLayout layout(inputs);
    // A row narrower than its columns need (until the window has grown to its
    // new minimum) lets the outline give way rather than cut the panes off.
    if (inputs.showOutlineSidebar && rowWidth < layout.minimumWidth()) {
        inputs.showOutlineSidebar = false;
        return PaneLayout(inputs);
    }
    return layout;
}
