/*
 * Keeps the rows of a chat panel in step with the view model and reports each difference as a
 * range signal, so a list can update in place instead of rebuilding. Every change of messages,
 * loading state or conversation goes through refresh, which derives a fresh list with rowsFor and
 * compares it with m_rows. Documents are built only when rendering is asked for one, then kept by
 * message id until their inputs change or the message goes. Streaming text bypasses both paths:
 * its row carries no content, and a separate signal announces growth.
 */
#include "ai/panel/ChatMessageListModel.h"

#include "ai/engine/AIChatViewModel.h"
#include "ai/engine/LLMService.h"
#include "ai/engine/LLMSettings.h"
#include "ai/panel/AIPanelRules.h"
#include "ai/panel/ChatMarkdownBuilder.h"
#include "ai/panel/ChatMarkdownView.h"
#include "platform/UserDefaults.h"

#include <QSet>
#include <QTextDocument>

// One kept document with the inputs it was built from; a mismatch in any of them makes rendering
// build anew. The text is the raw message content, not the shown form derived from it.
struct ChatMessageListModel::Rendering
{
    QString text;
    bool markdown = false;
    const ChatVaultLinks::CandidateTable *candidates = nullptr;
    std::shared_ptr<QTextDocument> document;
};

namespace {

// Rows are matched by message id; the two rows of an answer on its way by kind.
bool sameRow(const ChatMessageListModel::Row &a, const ChatMessageListModel::Row &b)
{
    // Thinking and Streaming rows both have a null id, so going from one to the other counts as a
    // removal plus an insertion, not a change.
    return a.id.isNull() ? b.id.isNull() && a.kind == b.kind : a.id == b.id;
}

std::shared_ptr<QTextDocument> plainDocument(const QString &text)
{
    auto document = std::make_shared<ChatMarkdownBuilder::ReplyDocument>();
    ChatMarkdownBuilder::setUpPlainText(*document);
    document->setPlainText(text);
    return document;
}

} // namespace

QList<ChatMessageListModel::Row> ChatMessageListModel::rowsFor(const QList<ChatMessage> &visibleMessages,
                                                               bool isLoading, const QString &streamingContent)
{
    // Stays -1 without an answer, which no index matches. While loading, the latest answer is left
    // out even if a question follows it: User, Assistant, User gives User, User, Thinking.
    qsizetype lastAnswer = -1;
    for (qsizetype i = visibleMessages.size() - 1; i >= 0; --i) {
        if (visibleMessages[i].role == ChatRole::Assistant) {
            lastAnswer = i;
            break;
        }
    }
    QList<Row> rows;
    rows.reserve(visibleMessages.size() + 1);
    for (qsizetype i = 0; i < visibleMessages.size(); ++i) {
        const ChatMessage &message = visibleMessages[i];
        if (message.role == ChatRole::System || (isLoading && i == lastAnswer))
            continue;
        Row row;
        row.kind = message.role == ChatRole::User ? RowKind::User : RowKind::Assistant;
        row.id = message.id;
        row.content = message.content;
        if (row.kind == RowKind::Assistant) {
            row.modelName = message.modelName;
            row.tokensPerSecond = message.tokensPerSecond;
            row.timeToFirstToken = message.timeToFirstToken;
            row.showsActions = i == lastAnswer && !isLoading && !message.content.isEmpty();
        }
        rows << row;
    }
    if (isLoading) {
        Row row;
        row.kind = streamingContent.isEmpty() ? RowKind::Thinking : RowKind::Streaming;
        rows << row;
    }
    return rows;
}

ChatMessageListModel::ChatMessageListModel(AIChatViewModel &chat, UserDefaults &store, QObject *parent)
    : QObject(parent)
    , m_chat(chat)
    , m_store(store)
    , m_renderMarkdown(store.boolValue(renderMarkdownKey, true))
    , m_onDeviceAvailable(&LLMService::isAppleIntelligenceAvailable)
{
    connect(&m_chat, &AIChatViewModel::messagesChanged, this, &ChatMessageListModel::refresh);
    connect(&m_chat, &AIChatViewModel::windowConversationIDChanged, this, &ChatMessageListModel::refresh);
    connect(&m_chat, &AIChatViewModel::isLoadingChanged, this, &ChatMessageListModel::refresh);
    connect(&m_chat, &AIChatViewModel::streamingContentChanged, this, [this] {
        // Only the first text of an answer changes a row (thinking becomes
        // the bubble); the rest grows the bubble in place.
        const bool streaming = !m_chat.streamingContent().isEmpty();
        // The first text finds a Thinking row (false != true) and refreshes; later pieces find
        // Streaming (true != true fails) and only emit the signal below. Text that becomes empty
        // again brings Thinking back.
        if (m_chat.isLoading() && !m_rows.isEmpty()
            && (m_rows.last().kind == RowKind::Streaming) != streaming)
            refresh();
        Q_EMIT streamingTextChanged();
    });
    connect(&m_store, &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key != renderMarkdownKey)
            return;
        const bool markdown = m_store.boolValue(renderMarkdownKey, true);
        if (markdown == m_renderMarkdown)
            return;
        // No rendering is dropped here: the flag stored with each one no longer matches for
        // answers, so they are rebuilt when next asked for, while user rows keep theirs.
        m_renderMarkdown = markdown;
        if (!m_rows.isEmpty())
            Q_EMIT rowsChanged(0, m_rows.size());
    });
    m_conversation = m_chat.windowConversationID();
    m_rows = rowsFor(m_chat.visibleMessages(), m_chat.isLoading(), m_chat.streamingContent());
}

ChatMessageListModel::~ChatMessageListModel() = default;

// Returns -1 for an unknown id. A null id finds the Thinking or Streaming row if there is one.
qsizetype ChatMessageListModel::indexOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].id == id)
            return i;
    }
    return -1;
}

bool ChatMessageListModel::renderMarkdown() const
{
    return m_renderMarkdown;
}

QString ChatMessageListModel::streamingModelName() const
{
    return AIPanelRules::shownModelName(m_store.stringValue(LLMSettings::modelNameKey), m_onDeviceAvailable());
}

void ChatMessageListModel::setCandidates(std::shared_ptr<const ChatVaultLinks::CandidateTable> candidates)
{
    if (candidates == m_candidates)
        return;
    m_candidates = std::move(candidates);
    if (m_renderMarkdown && !m_rows.isEmpty())
        Q_EMIT rowsChanged(0, m_rows.size());
}

// Returns null for Thinking and Streaming rows, which have no kept document. The index must be in
// range. The caller shares ownership, so a document it holds outlives its replacement in the
// cache.
std::shared_ptr<QTextDocument> ChatMessageListModel::rendering(qsizetype index)
{
    const Row &row = m_rows.at(index);
    if (row.kind != RowKind::User && row.kind != RowKind::Assistant)
        return {};
    const bool markdown = row.kind == RowKind::Assistant && m_renderMarkdown;
    // Null for plain rows, so a new table never invalidates their documents.
    const ChatVaultLinks::CandidateTable *candidates = markdown ? m_candidates.get() : nullptr;
    std::shared_ptr<Rendering> &kept = m_renderings[row.id];
    if (kept && kept->text == row.content && kept->markdown == markdown && kept->candidates == candidates)
        return kept->document;
    kept = std::make_shared<Rendering>();
    kept->text = row.content;
    kept->markdown = markdown;
    kept->candidates = candidates;
    const QString shown = AIPanelRules::shownAnswer(row.content, markdown).text();
    if (markdown) {
        kept->document = std::make_shared<ChatMarkdownBuilder::ReplyDocument>();
        ChatMarkdownView::renderInto(*kept->document, shown, candidates);
    } else {
        kept->document = plainDocument(shown);
    }
    ++m_renderingsBuilt;
    return kept->document;
}

void ChatMessageListModel::refresh()
{
    const QList<ChatMessage> visible = m_chat.visibleMessages();
    QList<Row> rows = rowsFor(visible, m_chat.isLoading(), m_chat.streamingContent());
    if (m_chat.windowConversationID() != m_conversation) {
        m_conversation = m_chat.windowConversationID();
        m_rows = std::move(rows);
        // Clearing before the signal means receivers that ask for documents at once get ones built
        // for the new conversation.
        m_renderings.clear();
        Q_EMIT rowsReset();
        return;
    }
    // The rows alike at both ends stay; what lies between is replaced.
    const qsizetype oldCount = m_rows.size();
    const qsizetype newCount = rows.size();
    qsizetype head = 0;
    while (head < oldCount && head < newCount && sameRow(m_rows[head], rows[head]))
        ++head;
    // Limited to what the head left over, so no row counts twice and removed and inserted cannot
    // go negative. Example: U1, A1 becoming U1, U2, Thinking gives head 1, tail 0, one row removed
    // and two inserted at 1.
    qsizetype tail = 0;
    while (tail < oldCount - head && tail < newCount - head
           && sameRow(m_rows[oldCount - 1 - tail], rows[newCount - 1 - tail]))
        ++tail;

    QList<qsizetype> changed;
    for (qsizetype i = 0; i < head; ++i) {
        if (!(m_rows[i] == rows[i]))
            changed << i;
    }
    for (qsizetype i = 0; i < tail; ++i) {
        if (!(m_rows[oldCount - 1 - i] == rows[newCount - 1 - i]))
            changed << newCount - 1 - i;
    }

    const qsizetype removed = oldCount - head - tail;
    const qsizetype inserted = newCount - head - tail;
    if (removed > 0) {
        // A row hidden for a moment (the latest answer while a reply starts)
        // keeps its rendering; a message gone from the conversation does not.
        QSet<QUuid> kept;
        for (const ChatMessage &message : visible)
            kept.insert(message.id);
        for (qsizetype i = head; i < head + removed; ++i) {
            if (!kept.contains(m_rows[i].id))
                m_renderings.remove(m_rows[i].id);
        }
        // The list changes before each signal, so its size agrees with what receivers have been
        // told so far.
        m_rows.remove(head, removed);
        Q_EMIT rowsRemoved(head, removed);
    }
    if (inserted > 0) {
        m_rows.insert(head, inserted, Row{});
        for (qsizetype i = 0; i < inserted; ++i)
            m_rows[head + i] = rows[head + i];
        Q_EMIT rowsInserted(head, inserted);
    }
    // Last, because only now do the noted indexes fit m_rows; until here these rows still hold
    // their old values.
    for (qsizetype i : changed) {
        m_rows[i] = rows[i];
        Q_EMIT rowsChanged(i, 1);
    }
}
