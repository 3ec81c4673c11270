#pragma once

#include "ai/engine/ChatRecords.h"
#include "ai/panel/ChatVaultLinks.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUuid>

#include <functional>
#include <memory>

class AIChatViewModel;
class QTextDocument;
class UserDefaults;

// The rows of a window's conversation as the message list shows them, kept in
// step with the chat model by difference: each change of the store is
// compared with the rows by message id and text, and only what differs is
// reported. A finished message's rendering is built the first time a row
// needs it and kept until its text, the render setting or the vault's set of
// note paths changes, so a long conversation renders each answer once and a
// streamed answer never renders the finished ones again.
class ChatMessageListModel : public QObject
{
    Q_OBJECT

public:
    static inline const QString renderMarkdownKey = QStringLiteral("aiChatRenderMarkdown");

    enum class RowKind { User, Assistant, Streaming, Thinking };

    struct Row
    {
        RowKind kind = RowKind::User;
        // The message's; null for the streaming bubble and the thinking row.
        QUuid id;
        QString content;
        std::optional<QString> modelName;
        std::optional<double> tokensPerSecond;
        std::optional<double> timeToFirstToken;
        // The answer actions show under this row.
        bool showsActions = false;

        bool operator==(const Row &) const = default;
    };

    // The rows for the chat model's state: one per visible message (system
    // ones draw nothing), the latest answer left out while a reply is on its
    // way, then the streaming bubble once text came, the thinking row before.
    static QList<Row> rowsFor(const QList<ChatMessage> &visibleMessages, bool isLoading,
                              const QString &streamingContent);

    ChatMessageListModel(AIChatViewModel &chat, UserDefaults &store, QObject *parent = nullptr);
    ~ChatMessageListModel() override;

    AIChatViewModel &chat() const { return m_chat; }
    qsizetype rowCount() const { return m_rows.size(); }
    const Row &row(qsizetype index) const { return m_rows.at(index); }
    const QList<Row> &rows() const { return m_rows; }
    // The row of a message, or -1.
    qsizetype indexOf(const QUuid &id) const;

    bool renderMarkdown() const;
    // The model name over the streaming answer, read from the settings each
    // time (the on-device model or "Not configured" stand in for none).
    QString streamingModelName() const;
    void setOnDeviceAvailability(std::function<bool()> available) { m_onDeviceAvailable = std::move(available); }
    // The vault's candidate table shared by every answer (none without a vault).
    void setCandidates(std::shared_ptr<const ChatVaultLinks::CandidateTable> candidates);

    // The finished message's text as a laid-out-ready document: an answer as
    // Markdown or plain text by the render setting, a question as plain text.
    // The list keeps it; widgets only show it. Null for the streaming and
    // thinking rows.
    std::shared_ptr<QTextDocument> rendering(qsizetype index);
    // How many renderings were built so far.
    int renderingsBuilt() const { return m_renderingsBuilt; }

    // Compares the chat model's state with the rows and reports the changes.
    void refresh();

Q_SIGNALS:
    // Everything changed (another conversation): positions start afresh.
    void rowsReset();
    void rowsInserted(qsizetype first, qsizetype count);
    void rowsRemoved(qsizetype first, qsizetype count);
    // The rows' contents changed: their heights are to be measured again.
    void rowsChanged(qsizetype first, qsizetype count);
    // The streamed text changed (the streaming row stays).
    void streamingTextChanged();

private:
    struct Rendering;

    AIChatViewModel &m_chat;
    UserDefaults &m_store;
    QList<Row> m_rows;
    std::optional<QUuid> m_conversation;
    bool m_renderMarkdown = true;
    std::function<bool()> m_onDeviceAvailable;
    std::shared_ptr<const ChatVaultLinks::CandidateTable> m_candidates;
    QHash<QUuid, std::shared_ptr<Rendering>> m_renderings;
    int m_renderingsBuilt = 0;
};
