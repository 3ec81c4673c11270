#pragma once

#include "window/PaneLayout.h"

#include <QWidget>

class EditorColumn;
class PreviewColumn;
class SharedWindowSettings;
class SlotHost;
class WindowState;

// The row between the window toolbar and the status bar: side column (left
// or right by "aiPanelSide"), outline, editor, split divider, preview. Which
// columns show and how wide they are is PaneLayout's; this widget only
// places them, on every resize and every change of the state it reads.
class ContentRow : public QWidget
{
    Q_OBJECT

public:
    ContentRow(WindowState &state, SharedWindowSettings &settings, EditorColumn *editor, PreviewColumn *preview,
               QWidget *parent = nullptr);

    SlotHost *sideColumn() const { return m_sideColumn; }
    SlotHost *outline() const { return m_outline; }
    SlotHost *divider() const { return m_divider; }
    EditorColumn *editorColumn() const { return m_editor; }
    PreviewColumn *previewColumn() const { return m_preview; }

    PaneLayout currentLayout() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    WindowState &m_state;
    SharedWindowSettings &m_settings;
    EditorColumn *m_editor;
    PreviewColumn *m_preview;
    SlotHost *m_sideColumn;
    SlotHost *m_outline;
    SlotHost *m_divider;
};
