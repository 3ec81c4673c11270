#pragma once

#include <QWidget>

#include <functional>

class AIChatViewModel;
class AnchoredPopover;
class PaneToolbarButton;
class UserDefaults;

// The AI panel's top row: the title, then chat history, new conversation,
// formatted/raw answers, the guide, the AI settings, the side switch and
// close. It reports the pointer entering and leaving it (the context-size
// banner shows on hover).
class AIPanelHeader : public QWidget
{
    Q_OBJECT

public:
    static inline const QString renderMarkdownKey = QStringLiteral("aiChatRenderMarkdown");
    static inline const QString panelSideKey = QStringLiteral("aiPanelSide");

    struct Actions
    {
        // Opens the AI tab of the settings window.
        std::function<void()> openAISettings;
        // Closes the panel on behalf of the window; without one the chat
        // model's panel flag flips.
        std::function<void()> close;
    };

    AIPanelHeader(AIChatViewModel &chat, UserDefaults &store, Actions actions, QWidget *parent = nullptr);

    bool isHovered() const { return m_hovered; }

    PaneToolbarButton *historyButton() const { return m_history; }
    PaneToolbarButton *newConversationButton() const { return m_newConversation; }
    PaneToolbarButton *renderToggle() const { return m_render; }
    PaneToolbarButton *guideButton() const { return m_guide; }
    PaneToolbarButton *settingsButton() const { return m_settings; }
    PaneToolbarButton *sideSwitch() const { return m_side; }
    PaneToolbarButton *closeButton() const { return m_close; }
    bool showChatHistory() const { return m_historyPopover != nullptr; }
    bool showAIHelp() const { return m_guidePopover != nullptr; }
    AnchoredPopover *historyPopover() const { return m_historyPopover; }
    AnchoredPopover *guidePopover() const { return m_guidePopover; }

Q_SIGNALS:
    void hoveredChanged(bool hovered);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void refreshNewConversation();
    void refreshRender();
    void refreshSide();
    // Shows `content` (taken) below `anchor` in `popover`, cleared on close.
    void openPopover(AnchoredPopover *&popover, PaneToolbarButton *anchor, const QSize &size, QWidget *content);
    void setHovered(bool hovered);

    AIChatViewModel &m_chat;
    UserDefaults &m_store;
    Actions m_actions;
    PaneToolbarButton *m_history;
    PaneToolbarButton *m_newConversation;
    PaneToolbarButton *m_render;
    PaneToolbarButton *m_guide;
    PaneToolbarButton *m_settings;
    PaneToolbarButton *m_side;
    PaneToolbarButton *m_close;
    AnchoredPopover *m_historyPopover = nullptr;
    AnchoredPopover *m_guidePopover = nullptr;
    bool m_hovered = false;
};
