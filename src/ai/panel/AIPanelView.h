#pragma once

#include "window/WindowSlot.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AIChatViewModel;
class AIPanelHeader;
class ChatEmptyStateGuide;
class ChatInputBar;
class ChatLinkOpener;
class ChatMessageListModel;
class ChatMessageListView;
class ElidingLabel;
class PaintedTransition;
class QLabel;
class QStackedWidget;
class QUrl;
class VaultCandidateSource;
class UserDefaults;
class VaultEmbeddingsService;
class VaultManager;

// The AI workspace of one document window, in its side column's AI tab: the
// header, the setup notice, the message area with the context-size banner
// over it, and the input bar. It works on the window's chat model, handed in
// when the window attaches it. Files dropped anywhere on it are attached.
class AIPanelView : public QWidget, public WindowSlotWidget
{
    Q_OBJECT

public:
    static inline const QString settingsSelectedTabKey = QStringLiteral("settingsSelectedTab");
    static constexpr int contextBannerFadeMs = 150;

    // `openSettings` brings up the settings window; `close` hides the panel
    // for the window (without one the chat model's panel flag flips).
    AIPanelView(std::function<void()> openSettings, std::function<void()> close, QWidget *parent = nullptr);
    AIPanelView(UserDefaults &store, VaultEmbeddingsService &embeddings, std::function<void()> openSettings,
                std::function<void()> close, QWidget *parent = nullptr);
    AIPanelView(UserDefaults &store, VaultEmbeddingsService &embeddings, VaultManager &vault,
                std::function<void()> openSettings, std::function<void()> close, QWidget *parent = nullptr);

    // Takes the window's chat model; the panel's widgets are built when it is
    // first shown.
    void attachToWindow(const WindowSlotContext &context) override;
    // Builds the panel over a chat model without a window (tests).
    void attachToChat(AIChatViewModel &chat);

    // Whether the on-device model is available, asked each time the notice is
    // decided (tests inject one; the program asks the service).
    void setOnDeviceAvailability(std::function<bool()> available);

    AIChatViewModel *chat() const;
    AIPanelHeader *header() const { return m_header; }
    ChatInputBar *inputBar() const { return m_inputBar; }
    QWidget *notConfiguredNotice() const { return m_notConfigured; }
    QWidget *contextSizeBanner() const { return m_banner; }
    ChatMessageListView *messageArea() const { return m_messages; }
    // The message area's two pages: the conversation, and the page shown while
    // the conversation is empty and idle (a container whose vertical layout
    // holds the empty-state guide).
    QStackedWidget *messagePages() const { return m_pages; }
    QWidget *emptyStatePage() const { return m_emptyState; }
    ChatEmptyStateGuide *emptyStateGuide() const { return m_guide; }

    // What links clicked in answers do (the window's opener; none in tests
    // without a window).
    void setLinkOpener(ChatLinkOpener *opener);
    // A link clicked in an answer: vault notes open in the app, web and mail
    // links on the desktop, anything else nothing.
    void handleOpenURL(const QUrl &url);

    // Writes "ai" under "settingsSelectedTab" and opens the settings window.
    void openAISettings();
    // Takes the stored stream-into-editor choice into this window's model.
    void syncStreamIntoEditor();
    // Puts the keyboard focus in the prompt.
    void focusPrompt();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void build();
    void buildWhileShown();
    void refreshStatus();
    // `hovering`: the header's hover changed, which fades a banner that
    // shows only on hover in or out.
    void refreshBanner(bool hovering = false);
    void refreshPage();
    void orderTabStops();

    UserDefaults &m_store;
    VaultEmbeddingsService &m_embeddings;
    VaultManager &m_vault;
    std::function<void()> m_openSettings;
    std::function<void()> m_close;
    std::function<bool()> m_onDeviceAvailable;
    QPointer<AIChatViewModel> m_chat;
    AIPanelHeader *m_header = nullptr;
    QWidget *m_notConfigured = nullptr;
    QWidget *m_banner = nullptr;
    QLabel *m_bannerDot = nullptr;
    QLabel *m_bannerCount = nullptr;
    QWidget *m_bannerNewChat = nullptr;
    ElidingLabel *m_bannerLabel = nullptr;
    QStackedWidget *m_pages = nullptr;
    ChatMessageListModel *m_listModel = nullptr;
    ChatMessageListView *m_messages = nullptr;
    QPointer<ChatLinkOpener> m_links;
    QPointer<PaintedTransition> m_bannerFade;
    VaultCandidateSource *m_candidates = nullptr;
    QWidget *m_emptyState = nullptr;
    ChatEmptyStateGuide *m_guide = nullptr;
    ChatInputBar *m_inputBar = nullptr;
};
