/*
 * Gathers one window's state, the shared settings and the caller's row width into
 * PaneLayout::Inputs and builds the layout from them.
 */
#include "window/WindowPaneLayout.h"

#include "window/SharedWindowSettings.h"
#include "window/WindowState.h"

PaneLayout windowPaneLayout(const WindowState &state, const SharedWindowSettings &settings, double rowWidth,
                            bool sideColumnAlone)
{
    PaneLayout::Inputs inputs;
    inputs.rowWidth = rowWidth;
    inputs.viewMode = state.viewMode();
    inputs.showOutlineSidebar = state.showOutlineSidebar();
    inputs.isEditorMaximized = state.isEditorMaximized();
    inputs.isPreviewMaximized = state.isPreviewMaximized();
    inputs.isSideColumnVisible = state.isSideColumnVisible();
    // The only input shared between windows; the others belong to this window or come from the
    // caller.
    inputs.aiPanelOnLeft = settings.aiPanelOnLeft();
    inputs.sidebarWidth = state.sidebarWidth();
    inputs.sidebarLiveDragWidth = state.sidebarLiveDragWidth();
    inputs.splitRatio = state.splitRatio();
    inputs.sideColumnAlone = sideColumnAlone;
    // The layout is built from what fitted returns, not from the raw inputs.
    return PaneLayout(PaneLayout::fitted(inputs));
}
