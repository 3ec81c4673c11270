#include "window/PaneLayout.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct WidthCase
{
    const char *name;
    PaneLayout::Inputs inputs;
    std::optional<double> editor;
    std::optional<double> preview;
};

PaneLayout::Inputs split(double w, bool outline = false, bool side = false, double ratio = 0.5)
{
    PaneLayout::Inputs in;
    in.rowWidth = w;
    in.showOutlineSidebar = outline;
    in.isSideColumnVisible = side;
    in.splitRatio = ratio;
    return in;
}

PaneLayout::Inputs withMode(PaneLayout::Inputs in, ViewMode mode)
{
    in.viewMode = mode;
    return in;
}

PaneLayout::Inputs dragging(PaneLayout::Inputs in, double live)
{
    in.sidebarLiveDragWidth = live;
    return in;
}

} // namespace

TEST(PaneLayoutTest, WidthsFollowTheSplitRule)
{
    const WidthCase cases[] = {
        // The worked examples.
        {"1200 plain", split(1200), 583.5, 583.5},
        {"1200 side column", split(1200, false, true), 490, 323},
        {"1200 outline and side column", split(1200, true, true), 490, 115},
        {"1600 plain", split(1600), 783.5, 783.5},
        // The preview bound, then the editor bound.
        {"ratio 0.9", split(1600, false, false, 0.9), 1182, 385},
        {"ratio 0.1", split(1600, false, false, 0.1), 490, 1077},
        // Single-pane modes; the outline takes no width from preview-only.
        {"editor only", withMode(split(1200, true, true), ViewMode::editorOnly), 1200 - 16 - 208 - 354, std::nullopt},
        {"preview only with outline", withMode(split(1200, true), ViewMode::previewOnly), std::nullopt, 1184},
        {"preview only with side column", withMode(split(1200, false, true), ViewMode::previewOnly), std::nullopt,
         1200 - 16 - 354},
        // The live drag width replaces the stored one.
        {"live drag", dragging(split(1600, false, true), 400), (1600 - 33 - 414) * 0.5, (1600 - 33 - 414) * 0.5},
        // A narrow window: the editor keeps its minimum, the preview goes to 0.
        {"narrow", split(400), 490, 0},
        {"narrow editor only", withMode(split(300, true, true), ViewMode::editorOnly), 0, std::nullopt},
    };
    for (const WidthCase &row : cases) {
        const PaneLayout layout(row.inputs);
        EXPECT_EQ(layout.editorWidth(), row.editor) << row.name;
        EXPECT_EQ(layout.previewWidth(), row.preview) << row.name;
    }
}

TEST(PaneLayoutTest, ColumnsFollowViewModeMaximiseAndSide)
{
    struct Case
    {
        const char *name;
        PaneLayout::Inputs inputs;
        // side leading, outline, editor, divider, preview, side trailing
        std::array<bool, 6> columns;
    };
    PaneLayout::Inputs everything = split(1600, true, true);
    PaneLayout::Inputs right = everything;
    right.aiPanelOnLeft = false;
    PaneLayout::Inputs editorMax = everything;
    editorMax.isEditorMaximized = true;
    PaneLayout::Inputs previewMax = everything;
    previewMax.isPreviewMaximized = true;
    const Case cases[] = {
        {"split, everything on", everything, {true, true, true, true, true, false}},
        {"side column on the right", right, {false, true, true, true, true, true}},
        {"editor only", withMode(everything, ViewMode::editorOnly), {true, true, true, false, false, false}},
        {"preview only", withMode(everything, ViewMode::previewOnly), {true, false, false, false, true, false}},
        {"unknown mode text reads as split", withMode(everything, ViewModes::fromStored(u"Editor")),
         {true, true, true, true, true, false}},
        {"editor maximised", editorMax, {false, false, true, false, false, false}},
        {"preview maximised", previewMax, {false, false, false, false, true, false}},
    };
    for (const Case &row : cases) {
        const PaneLayout layout(row.inputs);
        const std::array<bool, 6> columns{layout.hasLeadingSideColumn(), layout.hasOutline(), layout.hasEditor(),
                                          layout.hasDivider(), layout.hasPreview(), layout.hasTrailingSideColumn()};
        EXPECT_EQ(columns, row.columns) << row.name;
    }
    // A maximised pane takes the free width; the side allowance ignores the flags.
    EXPECT_EQ(PaneLayout(editorMax).editorFrameWidth(), std::nullopt);
    EXPECT_EQ(PaneLayout(editorMax).sideColumnOccupiedWidth(), 354);
    EXPECT_EQ(PaneLayout(previewMax).previewFrameWidth(), std::nullopt);
    EXPECT_EQ(PaneLayout(everything).editorFrameWidth(), PaneLayout(everything).editorWidth());
}

TEST(PaneLayoutTest, DraggedSideColumnIsClamped)
{
    EXPECT_EQ(PaneLayout::clampSidebarWidth(100), 260);
    EXPECT_EQ(PaneLayout::clampSidebarWidth(333), 333);
    EXPECT_EQ(PaneLayout::clampSidebarWidth(900), 500);
}

TEST(PaneLayoutTest, TheMinimumWidthFollowsWhatIsOpen)
{
    PaneLayout::Inputs previewMax = split(0, true, true);
    previewMax.isPreviewMaximized = true;
    const double panes = 16 + 490 + 17 + PaneLayout::compactPreviewWidth;
    const struct
    {
        const char *name;
        PaneLayout::Inputs inputs;
        double minimum;
    } cases[] = {
        {"split alone", split(0), panes},
        {"outline", split(0, true), panes + 208},
        {"outline and side column", split(0, true, true), panes + 208 + 354},
        {"live drag", dragging(split(0, false, true), 480), panes + 494},
        {"editor only alone", withMode(split(0), ViewMode::editorOnly), PaneLayout::minimumRowWidth},
        {"editor only with both", withMode(split(0, true, true), ViewMode::editorOnly), 16 + 490 + 208 + 354},
        {"preview only: no outline", withMode(split(0, true, true), ViewMode::previewOnly), 16 + 354 + 385},
        {"a maximised pane stands alone", previewMax, PaneLayout::minimumRowWidth},
    };
    for (const auto &row : cases) {
        const PaneLayout layout(row.inputs);
        EXPECT_EQ(layout.minimumWidth(), row.minimum) << row.name;
        // At that width everything open shows, the editor at its minimum at
        // least; a pixel less and something gives way.
        PaneLayout::Inputs atMinimum = row.inputs;
        atMinimum.rowWidth = row.minimum;
        const PaneLayout::Inputs kept = PaneLayout::fitted(atMinimum);
        EXPECT_EQ(kept.isSideColumnVisible, row.inputs.isSideColumnVisible) << row.name;
        EXPECT_EQ(kept.showOutlineSidebar, row.inputs.showOutlineSidebar) << row.name;
        EXPECT_EQ(kept.viewMode, row.inputs.viewMode) << row.name;
        const PaneLayout shown(kept);
        if (shown.hasEditor() && shown.editorFrameWidth() && row.minimum > PaneLayout::minimumRowWidth)
            EXPECT_GE(*shown.editorFrameWidth(), PaneLayout::minEditorWidth) << row.name;
        if (shown.hasDivider())
            EXPECT_GE(*shown.previewFrameWidth(), PaneLayout::compactPreviewWidth) << row.name;
    }
}

// A window narrowed below what is open needs: the preview gives way first,
// then the editor and the side column narrow, then the outline goes, and the
// side column last; a column the user asked for still shows in a window half
// a 1280 px screen wide. The state stays.
TEST(PaneLayoutTest, ANarrowRowGivesWayInOrder)
{
    const PaneLayout::Inputs all = split(0, true, true);
    const struct
    {
        double width;
        bool side;
        bool outline;
        ViewMode mode;
        double sideWidth;
    } cases[] = {
        {1285, true, true, ViewMode::split, 340},
        {1284, true, true, ViewMode::editorOnly, 340},
        {1068, true, true, ViewMode::editorOnly, 340},
        {1067, true, true, ViewMode::editorOnly, 340}, // the editor below its minimum now
        {898, true, true, ViewMode::editorOnly, 340},
        {897, true, true, ViewMode::editorOnly, 339},
        {818, true, true, ViewMode::editorOnly, 260},
        {817, true, false, ViewMode::editorOnly, 340}, // without the outline, wide again
        {690, true, false, ViewMode::editorOnly, 340},
        {640, true, false, ViewMode::editorOnly, 290},
        {610, true, false, ViewMode::editorOnly, 260},
        {609, false, false, ViewMode::editorOnly, 340},
        {PaneLayout::minimumRowWidth, false, false, ViewMode::editorOnly, 340},
    };
    for (const auto &row : cases) {
        PaneLayout::Inputs in = all;
        in.rowWidth = row.width;
        const PaneLayout::Inputs kept = PaneLayout::fitted(in);
        EXPECT_EQ(kept.isSideColumnVisible, row.side) << row.width;
        EXPECT_EQ(kept.showOutlineSidebar, row.outline) << row.width;
        EXPECT_EQ(kept.viewMode, row.mode) << row.width;
        const PaneLayout shown(kept);
        EXPECT_EQ(shown.sideColumnWidth(), row.sideWidth) << row.width;
        const double columns = (row.outline ? 208 : 0) + (row.side ? row.sideWidth + 14 : 0);
        ASSERT_TRUE(shown.editorFrameWidth()) << row.width;
        if (kept.viewMode == ViewMode::editorOnly)
            EXPECT_EQ(*shown.editorFrameWidth(), row.width - 16 - columns) << row.width;
        EXPECT_GE(*shown.editorFrameWidth(), PaneLayout::narrowestPaneWidth) << row.width;
    }
    // Preview only keeps its pane and narrows it beside the side column as
    // the editor does.
    PaneLayout::Inputs preview = withMode(split(610, false, true), ViewMode::previewOnly);
    EXPECT_TRUE(PaneLayout::fitted(preview).isSideColumnVisible);
    EXPECT_EQ(PaneLayout::fitted(preview).viewMode, ViewMode::previewOnly);
    EXPECT_EQ(*PaneLayout(PaneLayout::fitted(preview)).previewFrameWidth(), 320);
    preview.rowWidth = 609;
    EXPECT_FALSE(PaneLayout::fitted(preview).isSideColumnVisible);
    // Asked for in a row too narrow for it beside a pane, the side column
    // takes the row alone; with room beside a pane it is never alone.
    for (const ViewMode mode : {ViewMode::split, ViewMode::editorOnly, ViewMode::previewOnly}) {
        PaneLayout::Inputs alone = withMode(split(480, true, true), mode);
        alone.sideColumnAlone = true;
        const PaneLayout shown(PaneLayout::fitted(alone));
        EXPECT_TRUE(shown.hasLeadingSideColumn());
        EXPECT_FALSE(shown.hasEditor() || shown.hasPreview() || shown.hasOutline() || shown.hasDivider());
        EXPECT_EQ(shown.sideColumnWidth() + 6, 480 - 16);
        alone.rowWidth = 640;
        EXPECT_TRUE(PaneLayout(PaneLayout::fitted(alone)).hasEditor() || mode == ViewMode::previewOnly);
        EXPECT_TRUE(PaneLayout(PaneLayout::fitted(alone)).hasLeadingSideColumn());
    }
    // A drag wider than the row has room for stops where the editor would
    // go below its narrowest.
    const PaneLayout::Inputs wide = PaneLayout::fitted(dragging(withMode(split(700, false, true), ViewMode::editorOnly), 500));
    EXPECT_TRUE(wide.isSideColumnVisible);
    EXPECT_EQ(PaneLayout(wide).sideColumnWidth(), 700 - 16 - 14 - 320);
}
