#pragma once

#include "chrome/AIUndoPill.h"
#include "chrome/FocusModeOverlay.h"
#include "chrome/StatusBarView.h"
#include "window/WindowSlot.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class FocusControlsReveal;
class ToolbarView;

// The chrome's widgets as they sit in a document window's slots: each follows
// the window's state objects it is handed and acts through them.

// The window toolbar, built when the window takes it.
class WindowToolbar : public QWidget, public WindowSlotWidget
{
    Q_OBJECT

public:
    explicit WindowToolbar(QWidget *parent = nullptr);

    void attachToWindow(const WindowSlotContext &context) override;

    // Null until attached.
    ToolbarView *toolbar() const { return m_toolbar; }

    // What the shell does for these (no new tab or settings window: nothing).
    std::function<void()> newTab;
    std::function<void()> openSettings;

private:
    void refresh();
    void toggleSideColumn(const QString &tab);

    WindowSlotContext m_context;
    ToolbarView *m_toolbar = nullptr;
};

// The status bar over the window's file and statistics.
class WindowStatusBar : public StatusBarView, public WindowSlotWidget
{
    Q_OBJECT

public:
    using StatusBarView::StatusBarView;

    void attachToWindow(const WindowSlotContext &context) override;
};

// The undo pill over the window's editor: "Undo" puts back the text from
// before the AI insertion, "Keep" keeps it; either way the highlight goes.
class WindowAIUndoPill : public AIUndoPill, public WindowSlotWidget
{
    Q_OBJECT

public:
    explicit WindowAIUndoPill(QWidget *parent = nullptr);

    void attachToWindow(const WindowSlotContext &context) override;

private:
    void followCoordinator();
    void nameInsertion();

    WindowSlotContext m_context;
};

// The focus-mode controls: shown when the pointer enters them or focus mode
// begins, hidden 2 s after the last of those.
class WindowFocusOverlay : public FocusModeOverlay, public WindowSlotWidget
{
    Q_OBJECT

public:
    explicit WindowFocusOverlay(QWidget *parent = nullptr);

    void attachToWindow(const WindowSlotContext &context) override;

    FocusControlsReveal *reveal() const { return m_reveal; }

private:
    WindowSlotContext m_context;
    FocusControlsReveal *m_reveal;
};
