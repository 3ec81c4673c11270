#pragma once

#include "chrome/DraggableDivider.h"
#include "chrome/EditorToolbar.h"
#include "chrome/PreviewToolbar.h"
#include "window/WindowSlot.h"

#include <QPointer>

class DocumentViewModel;
class HighlightingTextView;
class SharedWindowSettings;
class WindowState;

// The editor pane bar in a document window's slot: it reads the window's
// state, the shared editor settings and the editor's selection, and writes
// back through them.
class WindowEditorPaneBar : public EditorToolbar, public WindowSlotWidget
{
    Q_OBJECT

public:
    explicit WindowEditorPaneBar(QWidget *parent = nullptr);

    void attachToWindow(const WindowSlotContext &context) override;

private:
    Actions windowActions();
    void refresh();
    void followEditor();

    WindowSlotContext m_context;
    // The window destroys its state objects before its widgets, and the
    // editor can still report its selection on the way out.
    QPointer<WindowState> m_state;
    QPointer<SharedWindowSettings> m_settings;
    QPointer<HighlightingTextView> m_textView;
    bool m_hasSelection = false;
};

// The split divider in a document window's slot: writes the window's split
// ratio, over the width the window's layout shares between the two panes.
class WindowSplitDivider : public DraggableDivider, public WindowSlotWidget
{
    Q_OBJECT

public:
    explicit WindowSplitDivider(QWidget *parent = nullptr);

    void attachToWindow(const WindowSlotContext &context) override;

private:
    void refreshWidth();

    WindowSlotContext m_context;
};

// The preview pane bar in a document window's slot: it reads the window's
// state, its document view model and the page-grid setting, and writes back
// through them.
class WindowPreviewPaneBar : public PreviewToolbar, public WindowSlotWidget
{
    Q_OBJECT

public:
    explicit WindowPreviewPaneBar(QWidget *parent = nullptr);

    void attachToWindow(const WindowSlotContext &context) override;

private:
    void refresh();

    WindowSlotContext m_context;
    QPointer<WindowState> m_state;
    QPointer<SharedWindowSettings> m_settings;
    QPointer<DocumentViewModel> m_model;
};
