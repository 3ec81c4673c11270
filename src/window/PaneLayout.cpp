/*
 * Works out which columns a row can hold and how wide they are, from one copied set of inputs. The
 * fitting step comes first: it compares the row's width with minimumWidth, gives things up in a
 * fixed order and returns adjusted inputs. A layout built from those inputs then answers the has…
 * and width queries. The queries do no fitting themselves, so a layout built from unfitted inputs
 * can report columns that need more than the row has.
 */
#include "window/PaneLayout.h"

#include <algorithm>

PaneLayout::PaneLayout(const Inputs &inputs)
    : m_inputs(inputs)
{
}

bool PaneLayout::isPaneMaximized() const
{
    return m_inputs.isEditorMaximized || m_inputs.isPreviewMaximized;
}

double PaneLayout::editorMinimum() const
{
    return m_inputs.paneNarrowed ? narrowestPaneWidth : minEditorWidth;
}

double PaneLayout::previewMinimum() const
{
    return m_inputs.paneNarrowed ? narrowestPaneWidth : minPreviewWidth;
}

double PaneLayout::minimumWidth() const
{
    // A pane standing alone, or a side column that has taken the row, needs only the floor of 16 +
    // 320 = 336.
    if (isPaneMaximized() || m_inputs.panesGiveWay)
        return minimumRowWidth;
    const double side = sideColumnOccupiedWidth();
    double needed = 0;
    switch (m_inputs.viewMode) {
    case ViewMode::split:
        // With neither outline nor side column this is 16 + 490 + 4 + 9 + 4 + 200 = 723. A side
        // column of 340 adds 354, the outline 208.
        needed = 16 + outlineAllowance() + side + minEditorWidth + 4 + dividerHitWidth + 4 + compactPreviewWidth;
        break;
    case ViewMode::editorOnly:
        // With nothing beside the editor, needed stays 0 and the floor of 336 applies, even though
        // that is less than minEditorWidth.
        if (side > 0 || m_inputs.showOutlineSidebar)
            needed = 16 + outlineAllowance() + side + editorMinimum();
        break;
    case ViewMode::previewOnly:
        if (side > 0)
            needed = 16 + side + previewMinimum();
        break;
    }
    return std::max(minimumRowWidth, needed);
}

namespace {

bool fits(const PaneLayout::Inputs &inputs)
{
    return inputs.rowWidth >= PaneLayout(inputs).minimumWidth();
}

// The lone pane down to the narrowest one, then the side column down
// towards its least width (the width the user gave it is kept as long as
// the pane can give); whether the row fits then.
bool narrowToFit(PaneLayout::Inputs &inputs)
{
    if (fits(inputs))
        return true;
    // This lowers only the minimum that is tested; editorWidth and previewWidth give a lone pane
    // whatever the row has left.
    inputs.paneNarrowed = true;
    if (fits(inputs) || !inputs.isSideColumnVisible)
        return fits(inputs);
    const PaneLayout layout(inputs);
    const double shown = layout.sideColumnWidth();
    // The side column gives up just what is missing. In a row of 640 with a lone editor and a
    // column of 340, the need is 16 + 354 + 320 = 690, so the column shrinks by 50 to 290, and the
    // row then fits exactly.
    const double narrowed = std::max(PaneLayout::sidebarMinWidth, shown - (layout.minimumWidth() - inputs.rowWidth));
    if (narrowed < shown) {
        // Both widths are capped because the live drag width, when set, is the one shown. Taking
        // the smaller value means that neither is ever widened here.
        inputs.sidebarWidth = std::min(inputs.sidebarWidth, narrowed);
        if (inputs.sidebarLiveDragWidth)
            inputs.sidebarLiveDragWidth = std::min(*inputs.sidebarLiveDragWidth, narrowed);
    }
    return fits(inputs);
}

} // namespace

PaneLayout::Inputs PaneLayout::fitted(Inputs inputs)
{
    if (fits(inputs))
        return inputs;
    if (inputs.viewMode == ViewMode::split) {
        // The switch to the editor alone stays in force for the later steps, even when it is not
        // enough by itself.
        inputs.viewMode = ViewMode::editorOnly;
        if (fits(inputs))
            return inputs;
    }
    // Narrowing is tried on a copy, so that a failed attempt does not carry its reduced widths
    // into the steps below.
    Inputs narrowed = inputs;
    if (narrowToFit(narrowed))
        return narrowed;
    if (inputs.showOutlineSidebar) {
        inputs.showOutlineSidebar = false;
        narrowed = inputs;
        if (narrowToFit(narrowed))
            return narrowed;
    }
    if (inputs.sideColumnAlone && inputs.isSideColumnVisible && !inputs.isEditorMaximized
        && !inputs.isPreviewMaximized) {
        inputs.panesGiveWay = true;
        inputs.showOutlineSidebar = false;
        // A live drag width would take precedence over the width set next.
        inputs.sidebarLiveDragWidth.reset();
        // Alone, it reaches both edges of the row: no gap to a pane.
        inputs.sidebarWidth = std::max(0.0, inputs.rowWidth - 16 - 6);
        return inputs;
    }
    // The last resort is returned without another check: a row under 336 ends here too, unless the
    // side column took it above.
    inputs.isSideColumnVisible = false;
    return inputs;
}

bool PaneLayout::hasLeadingSideColumn() const
{
    return m_inputs.isSideColumnVisible && m_inputs.aiPanelOnLeft && !isPaneMaximized();
}

bool PaneLayout::hasOutline() const
{
    return !m_inputs.panesGiveWay && m_inputs.showOutlineSidebar && m_inputs.viewMode != ViewMode::previewOnly
           && !isPaneMaximized();
}

bool PaneLayout::hasEditor() const
{
    return !m_inputs.panesGiveWay && m_inputs.viewMode != ViewMode::previewOnly && !m_inputs.isPreviewMaximized;
}

bool PaneLayout::hasDivider() const
{
    return !m_inputs.panesGiveWay && m_inputs.viewMode == ViewMode::split && !isPaneMaximized();
}

bool PaneLayout::hasPreview() const
{
    return !m_inputs.panesGiveWay && m_inputs.viewMode != ViewMode::editorOnly && !m_inputs.isEditorMaximized;
}

bool PaneLayout::hasTrailingSideColumn() const
{
    return m_inputs.isSideColumnVisible && !m_inputs.aiPanelOnLeft && !isPaneMaximized();
}

double PaneLayout::sideColumnWidth() const
{
    return m_inputs.sidebarLiveDragWidth.value_or(m_inputs.sidebarWidth);
}

double PaneLayout::sideColumnOccupiedWidth() const
{
    return m_inputs.isSideColumnVisible ? sideColumnWidth() + sideColumnExtra : 0;
}

double PaneLayout::outlineAllowance() const
{
    return m_inputs.showOutlineSidebar ? outlineSidebarWidth + 8 : 0;
}

double PaneLayout::splitAreaWidth() const
{
    return m_inputs.rowWidth - 16 - 8 - outlineAllowance() - sideColumnOccupiedWidth();
}

std::optional<double> PaneLayout::editorWidth() const
{
    const double w = m_inputs.rowWidth;
    const double o = outlineAllowance();
    const double s = sideColumnOccupiedWidth();
    switch (m_inputs.viewMode) {
    case ViewMode::previewOnly:
        return std::nullopt;
    case ViewMode::editorOnly:
        return std::max(0.0, w - 16 - o - s);
    case ViewMode::split:
        break;
    }
    // Without side columns, a row of 1000 leaves 1000 - 16 - 8 - 9 = 967. At a ratio of 0.5 the
    // editor would get 483.5 and is raised to 490. A row of 800 leaves 767: the preview bound cuts
    // the editor from 383.5 to 382, then its own minimum lifts it to 490.
    const double available = splitAreaWidth() - dividerHitWidth;
    double editor = available * m_inputs.splitRatio;
    // The preview bound first, then the editor's: in a narrow window the
    // editor keeps its minimum and the preview takes what is left.
    if (available - minPreviewWidth < editor)
        editor = available - minPreviewWidth;
    if (minEditorWidth > editor)
        editor = minEditorWidth;
    return std::max(0.0, editor);
}

std::optional<double> PaneLayout::previewWidth() const
{
    const double w = m_inputs.rowWidth;
    const double s = sideColumnOccupiedWidth();
    switch (m_inputs.viewMode) {
    case ViewMode::editorOnly:
        return std::nullopt;
    case ViewMode::previewOnly:
        // The outline is not subtracted, since hasOutline rules it out in this mode.
        return std::max(0.0, w - 16 - s);
    case ViewMode::split:
        break;
    }
    // The 33 is the insets (16), the spacing (8) and the divider (9). With the editor at 490, a
    // row of 1000 leaves the preview 477 and a row of 800 leaves it 277, below minPreviewWidth.
    const double preview = w - 33 - outlineAllowance() - s - editorWidth().value_or(0);
    return std::max(0.0, preview);
}

std::optional<double> PaneLayout::editorFrameWidth() const
{
    if (!hasEditor() || m_inputs.isEditorMaximized)
        return std::nullopt;
    return editorWidth();
}

std::optional<double> PaneLayout::previewFrameWidth() const
{
    if (!hasPreview() || m_inputs.isPreviewMaximized)
        return std::nullopt;
    return previewWidth();
}

double PaneLayout::clampSidebarWidth(double width)
{
    return std::clamp(width, sidebarMinWidth, sidebarMaxWidth);
}
