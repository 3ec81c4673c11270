#pragma once

#include "window/PaneLayout.h"

#include <QPointer>
#include <QWidget>

class EditorPane;
class PaintedTransition;
class PreviewPane;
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
    ContentRow(WindowState &state, SharedWindowSettings &settings, EditorPane *editor, PreviewPane *preview,
               QWidget *parent = nullptr);

    SlotHost *sideColumn() const { return m_sideColumn; }
    SlotHost *outline() const { return m_outline; }
    SlotHost *divider() const { return m_divider; }
    EditorPane *editorPane() const { return m_editor; }
    PreviewPane *previewPane() const { return m_preview; }

    PaneLayout currentLayout() const;

    // The user asked for the open side column just now (its button or key):
    // in a row too narrow for it beside a pane, it takes the row, as one
    // opened in such a row does.
    void sideColumnAskedFor();

    // The side column slides in from its edge and out to it, fading, when it
    // opens, closes or changes sides while the row is on screen. Off while
    // the window takes the layout it is handed at its first appearance.
    void setSideColumnTransitions(bool enabled) { m_sideTransitions = enabled; }
    static constexpr int sideColumnTransitionMs = 250;
    // When it leaves or comes back because a pane is maximised or restored.
    static constexpr int paneMaximiseTransitionMs = 200;

Q_SIGNALS:
    // The columns were placed anew (a view mode, a pane maximised or
    // restored, a column opened or closed, a new width).
    void columnsPlaced();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout(int transitionMs = sideColumnTransitionMs);
    void placeColumns(int transitionMs);
    void followSideColumnRequest();

    WindowState &m_state;
    SharedWindowSettings &m_settings;
    EditorPane *m_editor;
    PreviewPane *m_preview;
    SlotHost *m_sideColumn;
    SlotHost *m_outline;
    SlotHost *m_divider;
    bool m_sideTransitions = true;
    bool m_sideOnLeft = true;
    bool m_sideAsked = false;
    bool m_sideAlone = false;
    QPointer<PaintedTransition> m_sideIn;
    QPointer<PaintedTransition> m_sideOut;
};
