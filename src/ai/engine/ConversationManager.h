#pragma once

#include "ai/engine/ChatRecords.h"

#include <QFuture>
#include <QObject>
#include <QUuid>

#include <functional>
#include <optional>

class Debouncer;
class UserDefaults;

enum class ConversationSortOrder { RecentlyUpdated, RecentlyCreated, Alphabetical };

template <>
struct RawValues<ConversationSortOrder>
{
    static constexpr std::array<std::pair<ConversationSortOrder, const char *>, 3> table{{
        {ConversationSortOrder::RecentlyUpdated, "recentlyUpdated"},
        {ConversationSortOrder::RecentlyCreated, "recentlyCreated"},
        {ConversationSortOrder::Alphabetical, "alphabetical"},
    }};
};

// The one store of all AI conversations of the process, shared by every
// window. It keeps the list in memory and writes it to its file 300 ms after
// the last change, on a worker thread: the main thread only hands over the
// list (shared, not copied). One write runs at a time; changes made meanwhile
// are written right after it, and a pending write is finished at quit. A
// write that failed is tried again at the next change and at quit; until one
// succeeds, saveProblem() says why, for the panels to show.
//
// Every change of the list emits conversationsChanged() and changed(), the
// signal a chat model follows to redraw its messages.
class ConversationManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)

public:
    static inline const QString activeConversationIDKey = QStringLiteral("vesk.activeConversationID");
    static inline const QString sortOrderKey = QStringLiteral("vesk.conversationSortOrder");
    static constexpr int saveDelayMs = 300;

    // Loads the store kept in `dataFolder` and the two settings in `store`.
    ConversationManager(UserDefaults &store, const QString &dataFolder, QObject *parent = nullptr);
    // Writes a pending change before it goes.
    ~ConversationManager() override;

    // The process's store over the standard settings and the application's
    // data folder, made on first use (the application makes it at start).
    static ConversationManager &shared();
    // Ends the process's store, writing a pending change first; the next
    // shared() loads the data folder again, as a start does. Nothing may
    // still hold the old one (tests start each of theirs so).
    static void endShared();

    const QList<Conversation> &conversations() const { return m_conversations; }
    // Replaces the whole list (a chat model records a reply's statistics so).
    void setConversations(QList<Conversation> conversations);

    std::optional<QUuid> activeConversationID() const { return m_activeConversationID; }
    void setActiveConversationID(const std::optional<QUuid> &id);

    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);

    ConversationSortOrder sortOrder() const { return m_sortOrder; }
    void setSortOrder(ConversationSortOrder order);

    int connectionSettingsVersion() const { return m_connectionSettingsVersion; }

    // A new conversation set up from the current connection settings, at the
    // front of the list and active.
    Conversation createConversation();
    void deleteConversation(const QUuid &id);
    void setDocumentName(const std::optional<QString> &name, const QUuid &id);
    void togglePin(const QUuid &id);
    void selectConversation(const QUuid &id);
    void appendMessage(const ChatMessage &message, const QUuid &id);
    // Replaces the text of the conversation's last message, nothing else.
    void updateMessage(const QString &content, const QUuid &id);
    // Edits the message with `messageID` wherever it stands in the
    // conversation: a reply writes into its own answer even after others
    // were appended. False when the conversation or the message is gone.
    bool editMessage(const QUuid &conversationID, const QUuid &messageID,
                     const std::function<void(ChatMessage &)> &edit);
    QList<ChatMessage> messages(const QUuid &id) const;

    // The history list: conversations with a user or assistant message,
    // matching the search text, in history order.
    QList<Conversation> filteredConversations() const;
    // Pinned first (latest update first), then the others by the sort order;
    // stable.
    QList<Conversation> sortConversations(QList<Conversation> list) const;

    // Copies the active endpoint (never its key) into the active conversation.
    void applyConnectionSettings();

    void scheduleSave();
    // Writes a pending change now and waits for the write; what happens at quit.
    void flushPendingSave();
    // The save delay, for tests that fold bursts without waiting on the clock.
    Debouncer &saveDebouncer() { return *m_saveDebouncer; }
    // The running write, if any.
    QFuture<QString> runningSave() const { return m_runningSave; }
    // Why the last write failed, in the user's words; none once one succeeded.
    const std::optional<QString> &saveProblem() const { return m_saveProblem; }

Q_SIGNALS:
    void conversationsChanged();
    void activeConversationIDChanged();
    void searchTextChanged();
    void sortOrderChanged();
    void connectionSettingsVersionChanged();
    // Any of the above.
    void changed();
    void saveProblemChanged();

private:
    void loadAll();
    // Index of the first conversation with the id, or -1.
    qsizetype indexOf(const QUuid &id) const;
    void listChanged();
    void startSave();
    void saveFinished(const QString &error);
    void setSaveProblem(const QString &error);

    UserDefaults &m_store;
    QString m_dataFolder;
    QList<Conversation> m_conversations;
    QList<QByteArray> m_keptRecords;
    std::optional<QUuid> m_activeConversationID;
    QString m_searchText;
    ConversationSortOrder m_sortOrder = ConversationSortOrder::RecentlyUpdated;
    int m_connectionSettingsVersion = 0;
    Debouncer *m_saveDebouncer = nullptr;
    QFuture<QString> m_runningSave;
    bool m_saveQueued = false;
    std::optional<QString> m_saveProblem;
    // Writes started, so that the report of an older one is not taken for
    // the newest's.
    quint64 m_writeCount = 0;
};
