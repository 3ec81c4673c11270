#pragma once

#include <QUuid>
#include <QWidget>

#include <optional>

class AIChatViewModel;
class ChatHistoryModel;
class ConversationManager;
class QLabel;
class QListView;
class QMenu;
class QPushButton;

// The history popover's content: "Conversations" with the count, the listed
// conversations, and New Chat. Choosing a row opens it in the window's chat
// and New Chat starts one; both then ask to be closed. Pin, Unpin and Delete
// (the row's trash button or its context menu) go to the store at once and
// leave the popover open.
class ChatHistoryPopover : public QWidget
{
    Q_OBJECT

public:
    ChatHistoryPopover(ConversationManager *conversations, AIChatViewModel &chat, QWidget *parent = nullptr);

    ChatHistoryModel *model() const { return m_model; }
    QListView *list() const { return m_list; }
    QLabel *countBadge() const { return m_badge; }
    QPushButton *newChatButton() const { return m_newChat; }

    // The conversation under the pointer.
    std::optional<QUuid> hoveredChatID() const { return m_hoveredChatID; }
    // Where row `row` shows its trash button while hovered, in the list's
    // viewport.
    QRect trashRect(int row) const;
    // The row's context menu (Pin or Unpin, Delete); the caller runs it.
    QMenu *contextMenu(int row);

Q_SIGNALS:
    // A conversation was opened or a new one started.
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setHovered(const std::optional<QUuid> &id);
    void choose(int row);
    void remove(int row);
    void refreshBadge();

    ConversationManager *m_conversations;
    AIChatViewModel &m_chat;
    ChatHistoryModel *m_model;
    QListView *m_list;
    QLabel *m_badge;
    QPushButton *m_newChat;
    std::optional<QUuid> m_hoveredChatID;
};
