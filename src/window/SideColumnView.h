#pragma once

#include "window/WindowSlot.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class PaintedTransition;
class QAbstractButton;
class SideColumnController;
class SlotHost;

// The side column in the window's side-column slot: a header with the
// "Files" and "AI" tab buttons (a drag resting on one opens it) over the
// chosen tab's content, and a 6-wide
// resize handle on the edge that faces the panes. The tabs are slots: "Files"
// takes the vault sidebar, "AI" the AI panel; an empty tab shows one line
// about what belongs there.
//
// The content keeps the stored width while the handle is dragged (the column
// clips it or leaves a strip), so the sidebar and the chat are laid out once,
// when the drag ends. "sidebarScale" is read as 1: a widget tree cannot be
// scaled, and no control writes another value.
class SideColumnView : public QWidget, public WindowSlotWidget
{
    Q_OBJECT

public:
    static constexpr int handleWidth = 6;
    static constexpr int headerHeight = 30;
    static constexpr int tabTransitionMs = 250;
    // How long a drag rests on a tab button before the tab opens.
    static constexpr int dragHoverSwitchMs = 500;

    explicit SideColumnView(QWidget *parent = nullptr);

    void attachToWindow(const WindowSlotContext &context) override;

    // The tabs' content; the column owns it and attaches it to the window.
    void setFilesContent(QWidget *content);
    void setAIContent(QWidget *content);
    SlotHost *filesContent() const { return m_files; }
    SlotHost *aiContent() const { return m_ai; }

    QAbstractButton *filesButton() const { return m_filesButton; }
    QAbstractButton *aiButton() const { return m_aiButton; }
    QWidget *resizeHandle() const { return m_handle; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void relayout();

    WindowSlotContext m_context;
    QWidget *m_header;
    QAbstractButton *m_filesButton;
    QAbstractButton *m_aiButton;
    QWidget *m_contentArea;
    SlotHost *m_files;
    SlotHost *m_ai;
    QWidget *m_filesPlaceholder;
    QWidget *m_aiPlaceholder;
    QWidget *m_handle;
    std::optional<bool> m_showsFiles;
    QPointer<PaintedTransition> m_tabIn;
    QPointer<PaintedTransition> m_tabOut;
};
