#pragma once

#include "window/ViewMode.h"

#include <optional>

// Which columns a document window's content row holds and how wide the editor
// and preview panes are, from the window's width and state. Plain arithmetic:
// the row widget asks it on every resize and state change.
//
// Row, left to right: side column (when on the left), outline, editor,
// divider, preview, side column (when on the right). A maximised pane stands
// alone. Widths are in device-independent pixels; W includes the row's own
// insets (4 left and right).
class PaneLayout
{
public:
    static constexpr double minEditorWidth = 490;
    static constexpr double minPreviewWidth = 385;
    static constexpr double paneCornerRadius = 4;
    static constexpr double outlineSidebarWidth = 200;
    static constexpr double sidebarMinWidth = 260;
    static constexpr double sidebarMaxWidth = 500;
    static constexpr double toolbarHeight = 34;
    static constexpr double dividerHitWidth = 9;
    static constexpr double rowSpacing = 4;
    static constexpr double rowInsetHorizontal = 4;
    static constexpr double rowInsetTop = 4;
    static constexpr double rowInsetBottom = 2;
    // The least the preview keeps beside the editor at its minimum; narrower,
    // the split shows the editor alone.
    static constexpr double compactPreviewWidth = 200;
    // The narrowest row: one pane alone, still wide enough to write in. Two
    // windows side by side on a 1280 px screen fit.
    static constexpr double narrowestPaneWidth = 320;
    static constexpr double minimumRowWidth = 16 + narrowestPaneWidth;
    // Handle and spacing the side column takes beyond its own width.
    static constexpr double sideColumnExtra = 6 + 8;

    struct Inputs
    {
        double rowWidth = 0; // W
        ViewMode viewMode = ViewMode::split;
        bool showOutlineSidebar = false;
        bool isEditorMaximized = false;
        bool isPreviewMaximized = false;
        bool isSideColumnVisible = false;
        bool aiPanelOnLeft = true;
        double sidebarWidth = 340;
        std::optional<double> sidebarLiveDragWidth; // while the side column is dragged
        double splitRatio = 0.5;
        // The lone pane beside a column may go down to narrowestPaneWidth
        // (fitted sets it when the row is narrow).
        bool paneNarrowed = false;
        // The user asked for the side column in a row too narrow for it
        // beside a pane: fitted then lets it take the row alone.
        bool sideColumnAlone = false;
        // Set by fitted: the panes (and the outline) give way to the side
        // column.
        bool panesGiveWay = false;
    };

    explicit PaneLayout(const Inputs &inputs);
    const Inputs &inputs() const { return m_inputs; }

    bool isPaneMaximized() const;
    // The narrowest row that shows every open column at its width, the editor
    // at its minimum and, in the split, the preview at compactPreviewWidth
    // (never below minimumRowWidth).
    double minimumWidth() const;

    // What a row of `inputs.rowWidth` shows: while it is narrower than what
    // is open needs, things give way one at a time, so that a column the
    // user asked for still shows in a window half a small screen wide:
    //   1. the preview narrows to compactPreviewWidth beside the editor at
    //      its minimum, then the split shows the editor alone;
    //   2. the lone pane beside the columns narrows down to
    //      narrowestPaneWidth, then the side column down to sidebarMinWidth;
    //   3. the outline gives way (and 2 is tried again without it);
    //   4. the side column gives way; but when the user asked for it in a
    //      row that narrow (sideColumnAlone), the panes give way to it and
    //      it takes the row, until it is closed or the row has room again.
    // The stored state is not changed: widened again, the row shows it all,
    // at the widths stored.
    static Inputs fitted(Inputs inputs);

    bool hasLeadingSideColumn() const;
    bool hasOutline() const;
    bool hasEditor() const;
    bool hasDivider() const;
    bool hasPreview() const;
    bool hasTrailingSideColumn() const;

    // The side column's shown width (the live drag width while dragging).
    double sideColumnWidth() const;
    // The row width the side column takes: shown width + 14 while visible, else
    // 0; maximise flags do not change it.
    double sideColumnOccupiedWidth() const;
    // The width editor, divider and preview share side by side (the split
    // ratio applies to it less the divider's hit width).
    double splitAreaWidth() const;
    // The editor width by the split rule; none in preview-only mode. Never
    // below 0 (a very narrow window gives a zero-width pane).
    std::optional<double> editorWidth() const;
    // The preview width; none in editor-only mode. Never below 0.
    std::optional<double> previewWidth() const;

    // The width the row fixes for a pane: none while that pane is maximised
    // (it takes the free width) or absent.
    std::optional<double> editorFrameWidth() const;
    std::optional<double> previewFrameWidth() const;

    // Clamps a dragged side-column width to sidebarMinWidth … sidebarMaxWidth.
    static double clampSidebarWidth(double width);

private:
    double outlineAllowance() const;
    double editorMinimum() const;
    double previewMinimum() const;

    Inputs m_inputs;
};
