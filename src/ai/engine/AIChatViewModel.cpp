/*
 * Runs one window's side of an AI chat: it binds the window to a stored conversation, gathers
 * context and attachments, and turns a prompt into a streamed reply. A send passes from
 * performSend, which collects the prompt parts, to continueSend, which stores the system and user
 * messages, and on to startStreaming, which adds an empty answer and hands it to a ChatReplyRun.
 * With a vault search in between, performSend returns early and the search's finished signal
 * carries the draft on. The messages stay in the ConversationManager and this object keeps the
 * conversation's id, while claim counts shared by the process steer a new window away from
 * conversations already held.
 */
#include "ai/engine/AIChatViewModel.h"

#include "ai/engine/ChatAttachmentReader.h"
#include "ai/engine/ChatEditor.h"
#include "ai/engine/ChatPromptAssembly.h"
#include "ai/engine/ConversationManager.h"
#include "ai/engine/LLMService.h"
#include "ai/engine/LLMSettings.h"
#include "platform/Graphemes.h"
#include "platform/PathSafety.h"
#include "platform/UserDefaults.h"
#include "vault/VaultIndex.h"
#include "vault/VaultManager.h"
#include "vault/embeddings/VaultEmbeddingsService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHash>
#include <QNetworkAccessManager>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// How many live models hold each conversation: two windows can continue one
// conversation after a hand-over, and the first to close must not release
// the other's claim.
QHash<QUuid, int> &claimCounts()
{
    static QHash<QUuid, int> counts;
    return counts;
}

// The ids that have an entry in claimCounts, kept as a set so that it can be handed out by
// reference. claim and release must change both together.
QSet<QUuid> &claimedIDs()
{
    static QSet<QUuid> ids;
    return ids;
}

void claim(const QUuid &id)
{
    // operator[] makes a missing count 0, so the first claim goes from 0 to 1 and enters the set;
    // a second window goes from 1 to 2 and leaves the set alone.
    if (claimCounts()[id]++ == 0)
        claimedIDs().insert(id);
}

void release(const QUuid &id)
{
    // Looked up with find, as operator[] would create an entry for an id that was never claimed.
    // With two holders the first release goes from 2 to 1 and the id stays claimed; the second
    // reaches 0 and drops it.
    auto it = claimCounts().find(id);
    if (it == claimCounts().end())
        return;
    if (--*it <= 0) {
        claimCounts().erase(it);
        claimedIDs().remove(id);
    }
}

// A conversation with no messages, or with system messages alone, counts as unused, and
// bindAtCreation may take it over.
bool hasTalk(const Conversation &conversation)
{
    return std::any_of(conversation.messages.begin(), conversation.messages.end(),
                       [](const ChatMessage &m) { return m.role != ChatRole::System; });
}

} // namespace

// One attachment being read, in the order it was asked for.
struct AIChatViewModel::PendingRead
{
    QString name;
    // Set when the read has ended, with or without text. applyReads stops at the first entry where
    // this is still false.
    bool done = false;
    // Without a value when the reader gave no text; the entry then leaves the queue and no
    // attachment appears.
    std::optional<QString> content;
};

// A send between its start and the reply: the prompt and the parts so far.
struct AIChatViewModel::SendDraft
{
    QString prompt;
    QStringList parts;
    // Stays 0 unless the vault is searched; it is fixed before the search starts and used when the
    // passages arrive.
    int vaultBudget = 0;
    // Ids rather than names: a file removed and attached again during the vault search has a new
    // id, so it is not cleared along with this send.
    QList<QUuid> sentAttachments;
    bool sentContext = false;
};

AIChatViewModel::Services AIChatViewModel::sharedServices(const std::optional<QUuid> &handedOverConversationID)
{
    Services services;
    services.conversations = &ConversationManager::shared();
    services.client = [](const QList<ChatMessage> &messages, QNetworkAccessManager &session) {
        return LLMService::shared().streamChat(messages, session);
    };
    services.vault = &VaultManager::shared();
    services.embeddings = &VaultEmbeddingsService::shared();
    services.handedOverConversationID = handedOverConversationID;
    return services;
}

// With empty services there is no conversation store: nothing is bound and performSend returns at
// once.
AIChatViewModel::AIChatViewModel(UserDefaults &store, QObject *parent)
    : AIChatViewModel(store, Services{}, parent)
{
}

AIChatViewModel::AIChatViewModel(UserDefaults &store, Services services, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_services(std::move(services))
    , m_isPanelVisible(store.boolValue(panelVisibleKey, false))
    , m_streamIntoEditor(store.boolValue(streamIntoEditorKey, true))
    , m_networkSession(new QNetworkAccessManager(this))
{
    // Callers may leave the client out; filling it in here lets startStreaming call it without a
    // check.
    if (!m_services.client) {
        m_services.client = [](const QList<ChatMessage> &messages, QNetworkAccessManager &session) {
            return LLMService::shared().streamChat(messages, session);
        };
    }
    if (ConversationManager *conversations = m_services.conversations) {
        // The version rises with each change the store reports, whichever conversation it
        // concerns. Binding to another conversation emits messagesChanged too, but leaves the
        // version as it is.
        connect(conversations, &ConversationManager::changed, this, [this] {
            ++m_messagesVersion;
            Q_EMIT messagesChanged();
        });
        bindAtCreation(m_services.handedOverConversationID);
    }
}

AIChatViewModel::~AIChatViewModel()
{
    // Closing the window mid-reply ends the reply as Stop does: the editor is
    // unlocked and nothing of the run writes after the window.
    if (m_run) {
        // The run is detached before it is stopped, so nothing that stop() emits can reach
        // runEnded during destruction. It is deleted here, not left to the QObject base as a
        // child, because by then this class's members would be gone.
        ChatReplyRun *run = m_run;
        m_run = nullptr;
        run->disconnect(this);
        run->stop();
        delete run;
    }
    // Released from the event loop: a window may go while another is being
    // built in the same call, and that one must not take this conversation.
    if (m_windowConversationID) {
        // The id is copied because the lambda runs after this object is gone. The application is
        // the context object for the same reason: a call queued on this object would be dropped
        // with it.
        const QUuid id = *m_windowConversationID;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [id] { release(id); }, Qt::QueuedConnection);
    }
}

const QSet<QUuid> &AIChatViewModel::claimedConversationIDs()
{
    return claimedIDs();
}

// Tries three choices in order: the handed-over conversation if it is still stored, the first
// stored one that has no talk and no claim, and finally a new one. The handed-over one is taken
// even when another window holds it, which is how a count of 2 comes about.
void AIChatViewModel::bindAtCreation(const std::optional<QUuid> &handedOver)
{
    ConversationManager &conversations = *m_services.conversations;
    const QList<Conversation> &all = conversations.conversations();
    const auto exists = [&](const QUuid &id) {
        return std::any_of(all.begin(), all.end(), [&](const Conversation &c) { return c.id == id; });
    };
    if (handedOver && exists(*handedOver)) {
        bindTo(handedOver);
        return;
    }
    for (const Conversation &conversation : all) {
        if (!hasTalk(conversation) && !claimedIDs().contains(conversation.id)) {
            bindTo(conversation.id);
            return;
        }
    }
    bindTo(conversations.createConversation().id);
}

// Moves this window's claim from the old conversation to the new one. The early return for an
// unchanged id keeps the count from being raised or dropped without a change of holder.
void AIChatViewModel::bindTo(const std::optional<QUuid> &id)
{
    if (m_windowConversationID == id)
        return;
    if (m_windowConversationID)
        release(*m_windowConversationID);
    m_windowConversationID = id;
    if (id)
        claim(*id);
    // Emitted once the id and the claims are settled, so that slots reading them see the new
    // conversation.
    Q_EMIT windowConversationIDChanged();
    Q_EMIT messagesChanged();
}

// Having an id is not enough: it stays set here when its conversation is deleted from the store,
// so the id is looked up in the list.
bool AIChatViewModel::windowConversationExists() const
{
    if (!m_services.conversations || !m_windowConversationID)
        return false;
    const QList<Conversation> &all = m_services.conversations->conversations();
    return std::any_of(all.begin(), all.end(), [&](const Conversation &c) { return c.id == *m_windowConversationID; });
}

// A reply in progress is not stopped; its run was given its own conversation id at the start.
void AIChatViewModel::newConversation()
{
    if (!m_services.conversations)
        return;
    bindTo(m_services.conversations->createConversation().id);
    setLastResponse(std::nullopt);
    setErrorMessage(std::nullopt);
}

// The id is not checked against the store. If it is unknown, continueSend notices at the next send
// and starts a new conversation.
void AIChatViewModel::switchToConversation(const QUuid &id)
{
    bindTo(id);
    setLastResponse(std::nullopt);
    setErrorMessage(std::nullopt);
}

QList<ChatMessage> AIChatViewModel::visibleMessages() const
{
    QList<ChatMessage> visible;
    if (!m_services.conversations || !m_windowConversationID)
        return visible;
    for (const ChatMessage &message : m_services.conversations->messages(*m_windowConversationID)) {
        if (message.role != ChatRole::System)
            visible.append(message);
    }
    return visible;
}

// Reckons four characters to a token, system messages included. The division comes after the sum,
// so short messages still count: 3, 3 and 2 characters give 8 / 4 = 2, where dividing each one
// would give 0.
int AIChatViewModel::estimatedTokenCount() const
{
    if (!m_services.conversations || !m_windowConversationID)
        return 0;
    qsizetype characters = 0;
    for (const ChatMessage &message : m_services.conversations->messages(*m_windowConversationID))
        characters += Graphemes::count(message.content);
    return int(characters / 4);
}

std::optional<QString> AIChatViewModel::lastAssistantContent() const
{
    if (!m_services.conversations || !m_windowConversationID)
        return std::nullopt;
    const QList<ChatMessage> messages = m_services.conversations->messages(*m_windowConversationID);
    // Searched from the newest message back. While a reply is starting, the newest answer may
    // still be empty, and an empty string is then returned rather than no value.
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        if (it->role == ChatRole::Assistant)
            return it->content;
    }
    return std::nullopt;
}

void AIChatViewModel::setIsPanelVisible(bool visible)
{
    // Stored before the comparison: another window may have stored the opposite value, so the
    // setting has to be written even when this window's own state does not change.
    m_store.setValue(panelVisibleKey, visible);
    if (m_isPanelVisible == visible)
        return;
    m_isPanelVisible = visible;
    Q_EMIT isPanelVisibleChanged();
}

void AIChatViewModel::togglePanel()
{
    setIsPanelVisible(!m_isPanelVisible);
}

void AIChatViewModel::setStreamIntoEditor(bool on)
{
    // Written even when this window's value is unchanged, as the stored value is shared and
    // startStreaming reads it again before each reply.
    m_store.setValue(streamIntoEditorKey, on);
    if (m_streamIntoEditor == on)
        return;
    m_streamIntoEditor = on;
    Q_EMIT streamIntoEditorChanged();
}

void AIChatViewModel::setIsLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged();
}

ChatEditor *AIChatViewModel::editor() const
{
    return m_editor;
}

void AIChatViewModel::setEditor(ChatEditor *editor)
{
    if (m_editor == editor)
        return;
    m_editor = editor;
    Q_EMIT editorChanged();
}

void AIChatViewModel::setPreviewThemeHint(const QString &hint)
{
    if (m_previewThemeHint == hint)
        return;
    m_previewThemeHint = hint;
    Q_EMIT previewThemeHintChanged();
}

void AIChatViewModel::updateDocumentName(const std::optional<QString> &name)
{
    // Passed on before the comparison, because the window may have been bound to another
    // conversation since the same name was last given.
    if (m_services.conversations && m_windowConversationID)
        m_services.conversations->setDocumentName(name, *m_windowConversationID);
    if (m_documentName == name)
        return;
    m_documentName = name;
    Q_EMIT documentNameChanged();
}

void AIChatViewModel::setInputText(const QString &text)
{
    if (m_inputText == text)
        return;
    m_inputText = text;
    Q_EMIT inputTextChanged();
}

bool AIChatViewModel::isStreamingIntoEditor() const
{
    return m_run && m_run->streamsIntoEditor();
}

void AIChatViewModel::setErrorMessage(const std::optional<QString> &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}

void AIChatViewModel::setLastResponse(const std::optional<QString> &response)
{
    if (m_lastResponse == response)
        return;
    m_lastResponse = response;
    Q_EMIT lastResponseChanged();
}

void AIChatViewModel::setStreamingContent(const QString &text)
{
    if (m_streamingContent == text)
        return;
    m_streamingContent = text;
    Q_EMIT streamingContentChanged();
}

// Both figures change under one signal. A caller that has only one new figure passes the current
// value of the other, as startStreaming's first-token handler does.
void AIChatViewModel::setFigures(std::optional<double> tokensPerSecond, std::optional<double> timeToFirstToken)
{
    if (m_tokensPerSecond == tokensPerSecond && m_timeToFirstToken == timeToFirstToken)
        return;
    m_tokensPerSecond = tokensPerSecond;
    m_timeToFirstToken = timeToFirstToken;
    Q_EMIT figuresChanged();
}

// Context ------------------------------------------------------------------

QString AIChatViewModel::prepareContextText(const QString &text)
{
    // Besides returning the text, this sets the truncation flag, so it should be called only for
    // text that is about to become the context. The signal is left to the caller.
    const ChatPromptAssembly::PreparedContext prepared =
        ChatPromptAssembly::prepareContextText(text, LLMSettings(m_store).contextLimitCharacters());
    m_isContextTruncated = prepared.isTruncated;
    return prepared.text;
}

// Takes the selection if it has text, otherwise the whole document. When both are empty it returns
// before touching anything, so an earlier context stays.
void AIChatViewModel::captureContext(ChatEditor *editor)
{
    if (!editor)
        return;
    QString text;
    const TextRange selection = editor->selectedRange();
    if (selection.length >= 1)
        text = editor->textInRange(selection);
    if (!text.isEmpty()) {
        m_contextLabel = QStringLiteral("Selection");
    } else {
        text = editor->documentText();
        if (text.isEmpty())
            return;
        m_contextLabel = QStringLiteral("Document");
    }
    m_contextText = prepareContextText(text);
    // Counted on the prepared text, so the number shown matches what is sent and not the length
    // before any cut.
    m_contextCharacterCount = int(Graphemes::count(m_contextText));
    m_hasContext = true;
    Q_EMIT contextChanged();
}

void AIChatViewModel::clearContext()
{
    m_hasContext = false;
    m_contextText.clear();
    m_contextLabel.clear();
    m_contextCharacterCount = 0;
    m_isContextTruncated = false;
    Q_EMIT contextChanged();
}

void AIChatViewModel::setContextText(const QString &text)
{
    if (m_contextText == text)
        return;
    m_contextText = text;
    m_contextCharacterCount = int(Graphemes::count(text));
    Q_EMIT contextChanged();
}

void AIChatViewModel::setContextNotes(const QString &notes)
{
    if (m_contextNotes == notes)
        return;
    m_contextNotes = notes;
    Q_EMIT contextNotesChanged();
}

void AIChatViewModel::setUseVaultContextOverride(const std::optional<bool> &useVault)
{
    if (m_useVaultContextOverride == useVault)
        return;
    m_useVaultContextOverride = useVault;
    Q_EMIT useVaultContextOverrideChanged();
}

// An override set for this window wins, even when it is false; without one the stored setting
// decides, and without that the answer is false.
bool AIChatViewModel::useVaultContext() const
{
    return m_useVaultContextOverride.value_or(m_store.boolValue(useVaultContextKey, false));
}

// Attachments --------------------------------------------------------------

void AIChatViewModel::attachFile(const QString &path)
{
    // Files are told apart by name alone, since removeAttachedFile also works by name: with
    // /a/notes.md attached, /b/notes.md is ignored. Reads still under way count too, so a quick
    // second request does not add the file twice.
    const QString name = QFileInfo(path).fileName();
    const auto named = [&](const auto &item) { return item->name == name; };
    if (std::any_of(m_attachedFiles.begin(), m_attachedFiles.end(), [&](const AttachedFile &f) { return f.name == name; })
        || std::any_of(m_pendingReads.begin(), m_pendingReads.end(), named))
        return;
    auto pending = std::make_shared<PendingRead>();
    pending->name = name;
    // Queued before the read starts, so the queue keeps the order of the requests whatever order
    // the reads finish in.
    m_pendingReads.append(pending);
    auto *watcher = new QFutureWatcher<std::optional<QString>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, pending] {
        pending->content = watcher->result();
        pending->done = true;
        watcher->deleteLater();
        applyReads();
    });
    // Set after the connection is made, so that a read that ends at once is still reported.
    watcher->setFuture(QtConcurrent::run(&ChatAttachmentReader::read, path));
}

QString AIChatViewModel::vaultFilePath(const QString &relativePath) const
{
    if (!m_services.vault || !m_services.vault->isVaultOpen() || relativePath.isEmpty())
        return {};
    const QString root = m_services.vault->vaultURL().toLocalFile();
    // QDir::filePath returns an absolute path unchanged, without putting the root in front, so the
    // result goes through canonicalInside together with the root.
    return canonicalInside(root, QDir(root).filePath(relativePath));
}

// Takes finished reads from the front of the queue only. If A and B were asked for and B ends
// first, the loop stops at A and adds nothing; when A ends, both are added in order under one
// signal.
void AIChatViewModel::applyReads()
{
    bool changed = false;
    while (!m_pendingReads.isEmpty() && m_pendingReads.first()->done) {
        const std::shared_ptr<PendingRead> read = m_pendingReads.takeFirst();
        if (read->content) {
            m_attachedFiles.append({QUuid::createUuid(), read->name, *read->content});
            changed = true;
        }
    }
    if (changed)
        Q_EMIT attachedFilesChanged();
}

void AIChatViewModel::removeAttachedFile(const QString &name)
{
    if (m_attachedFiles.removeIf([&](const AttachedFile &f) { return f.name == name; }) > 0)
        Q_EMIT attachedFilesChanged();
}

void AIChatViewModel::setFileChooser(FileChooser chooser)
{
    m_fileChooser = std::move(chooser);
}

void AIChatViewModel::chooseFilesToAttach()
{
    if (!m_fileChooser)
        return;
    for (const QString &path : m_fileChooser())
        attachFile(path);
}

// Sending ------------------------------------------------------------------

void AIChatViewModel::sendMessage()
{
    // The input field is left alone here; continueSend clears it. A send that performSend refuses
    // therefore keeps the typed text.
    const QString prompt = m_inputText.trimmed();
    if (prompt.isEmpty())
        return;
    performSend(prompt);
}

void AIChatViewModel::runQuickAction(const QString &prompt, bool appendsAfter)
{
    if (!m_isPanelVisible)
        setIsPanelVisible(true);
    if (m_services.conversations && m_windowConversationID)
        m_services.conversations->selectConversation(*m_windowConversationID);
    if (appendsAfter && m_editor) {
        const TextRange selection = m_editor->selectedRange();
        // Collapses the selection to its end: location 10 with length 5 becomes a cursor at 15.
        // This has to precede the send, since performSend and the reply both work from the editor
        // as they find it.
        m_editor->setSelectedRange({selection.location + selection.length, 0});
    }
    setInputText(prompt);
    sendMessage();
}

// Collects the parts in the order they will appear: context, attachments, notes, then the vault's
// outline and passages; continueSend adds the theme hint last. m_isSending covers the vault search
// and m_isLoading the reply, so both are checked before a new send.
void AIChatViewModel::performSend(const QString &prompt)
{
    // One request at a time per window: two runs would write one answer.
    if (m_isLoading || m_isSending || !m_services.conversations)
        return;

    // The selection goes along unless the prompt already carries it (the
    // quick actions quote it).
    if (!m_hasContext && m_editor) {
        const TextRange selection = m_editor->selectedRange();
        const QString selected = selection.length >= 1 ? m_editor->textInRange(selection) : QString();
        // Only the first 100 characters are compared, so a prompt that quotes a long selection in
        // shortened form still counts as carrying it.
        if (!selected.isEmpty() && !prompt.contains(Graphemes::prefix(selected, 100))) {
            m_contextLabel = QStringLiteral("Selection");
            m_contextText = prepareContextText(selected);
            m_contextCharacterCount = int(Graphemes::count(m_contextText));
            m_hasContext = true;
            Q_EMIT contextChanged();
        }
    }

    // Shared because the draft may have to outlive this call: the search's finished handler holds
    // it until the results are in.
    auto draft = std::make_shared<SendDraft>();
    draft->prompt = prompt;
    if (m_hasContext && !m_contextText.isEmpty()) {
        draft->parts.append(ChatPromptAssembly::documentContextPart(m_contextLabel, m_contextText));
        draft->sentContext = true;
    }
    for (const AttachedFile &file : std::as_const(m_attachedFiles)) {
        draft->parts.append(ChatPromptAssembly::attachedFilePart(file.name, file.content));
        draft->sentAttachments.append(file.id);
    }
    if (const auto notes = ChatPromptAssembly::notesPart(m_contextNotes))
        draft->parts.append(*notes);

    VaultEmbeddingsService *embeddings = m_services.embeddings;
    // Without a vault index to search, the send goes on within this same call and m_isSending is
    // never raised.
    if (!useVaultContext() || !embeddings || !embeddings->index()) {
        continueSend(draft);
        return;
    }
    const LLMSettings settings(m_store);
    draft->vaultBudget = ChatPromptAssembly::vaultCharacterBudget(settings.baseURL(), settings.modelName());
    if (m_store.boolValue(sendVaultStructureKey, false)) {
        const QString outline = vaultStructureOutline(50);
        if (!outline.isEmpty())
            draft->parts.append(outline);
    }
    // The search runs on its worker; the send goes on here only while this
    // window lives (the watcher goes with it).
    m_isSending = true;
    // Tells this search from a later one. If send 1 is stopped and send 2 starts while search 1
    // still runs, m_isSending is true again when search 1 ends; only the token, 1 against 2, shows
    // that its result is stale.
    const quint64 token = ++m_sendToken;
    auto *watcher = new QFutureWatcher<QList<VaultEmbeddingsService::SearchResult>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, draft, token] {
        watcher->deleteLater();
        if (!m_isSending || token != m_sendToken)
            return; // stopped while searching
        m_isSending = false;
        QList<ChatPromptAssembly::VaultPassage> passages;
        // A cancelled future has no result to read, so the message then goes out without passages
        // instead of being lost.
        if (!watcher->isCanceled()) {
            for (const VaultEmbeddingsService::SearchResult &result : watcher->result())
                passages.append({result.chunk.fileRelativePath, result.chunk.text});
        }
        if (const auto section = ChatPromptAssembly::relevantPassagesPart(passages, draft->vaultBudget))
            draft->parts.append(*section);
        continueSend(draft);
    });
    watcher->setFuture(embeddings->search(prompt, 5, 0.3f));
}

void AIChatViewModel::continueSend(std::shared_ptr<SendDraft> draft)
{
    if (const auto hint = ChatPromptAssembly::previewThemePart(m_previewThemeHint))
        draft->parts.append(*hint);

    // A conversation deleted from the history leaves the window without
    // one: the message goes into a new conversation rather than nowhere.
    if (!windowConversationExists())
        newConversation();
    if (!m_windowConversationID)
        return;
    ConversationManager &conversations = *m_services.conversations;

    // The parts are stored as one system message ahead of the user's. It stays in the conversation
    // for later requests, while visibleMessages leaves it out of the chat.
    if (!draft->parts.isEmpty()) {
        ChatMessage system;
        system.role = ChatRole::System;
        system.content = ChatPromptAssembly::joinParts(draft->parts);
        conversations.appendMessage(system, *m_windowConversationID);
        // Cleared only if this draft carried a context: one captured during the vault search, when
        // the draft had none, is kept for the next message.
        if (m_hasContext && draft->sentContext)
            clearContext();
        if (m_attachedFiles.removeIf([&](const AttachedFile &f) { return draft->sentAttachments.contains(f.id); }) > 0)
            Q_EMIT attachedFilesChanged();
    }
    ChatMessage user;
    user.role = ChatRole::User;
    user.content = draft->prompt;
    conversations.appendMessage(user, *m_windowConversationID);
    setInputText(QString());
    setErrorMessage(std::nullopt);
    setLastResponse(std::nullopt);
    startStreaming();
}

void AIChatViewModel::startStreaming()
{
    setIsLoading(true);
    setStreamingContent(QString());
    setFigures(std::nullopt, std::nullopt);

    // The empty answer is stored first, so that the run has a message id to write to. It is
    // therefore already in the conversation when requestMessages reads it below.
    ChatMessage answer;
    answer.role = ChatRole::Assistant;
    answer.modelName = m_store.stringValue(LLMSettings::modelNameKey);
    m_services.conversations->appendMessage(answer, *m_windowConversationID);

    // Another window may have changed the stored choice since.
    const bool stored = m_store.boolValue(streamIntoEditorKey, true);
    if (m_streamIntoEditor != stored) {
        m_streamIntoEditor = stored;
        Q_EMIT streamIntoEditorChanged();
    }
    // Decided once for the whole reply: switching the option while a reply runs affects the next
    // one. A null editor means the reply is not streamed into the document.
    ChatEditor *editor = m_streamIntoEditor ? m_editor.data() : nullptr;

    m_run = new ChatReplyRun(*m_services.conversations, *m_windowConversationID, answer.id, editor,
                             m_services.clock, this);
    // The signals are connected before start(), so that a reply that fails or ends at once is
    // still seen.
    connect(m_run, &ChatReplyRun::shownTextChanged, this, &AIChatViewModel::setStreamingContent);
    connect(m_run, &ChatReplyRun::firstTokenArrived, this,
            [this](double seconds) { setFigures(m_tokensPerSecond, seconds); });
    connect(m_run, &ChatReplyRun::ended, this, &AIChatViewModel::runEnded);
    // Emitted after m_run is set, because isStreamingIntoEditor reads its answer from the run.
    if (editor)
        Q_EMIT isStreamingIntoEditorChanged();
    m_run->start(m_services.client(requestMessages(), *m_networkSession));
}

void AIChatViewModel::runEnded(const ChatReplyRun::Outcome &outcome)
{
    ChatReplyRun *run = m_run;
    // Ignores a signal from a run that is no longer the current one.
    if (!run || run != sender())
        return;
    // Read before m_run is cleared, after which isStreamingIntoEditor would answer false.
    const bool wasInEditor = run->streamsIntoEditor();
    m_run = nullptr;
    run->disconnect(this);
    // Deleted later rather than now, as this slot is running inside the run's own signal.
    run->deleteLater();
    // The speed is taken from a finished reply only; after another outcome it keeps the empty
    // value that startStreaming gave it.
    if (outcome.kind == ChatReplyRun::Outcome::Kind::Finished)
        setFigures(outcome.tokensPerSecond, m_timeToFirstToken);
    if (outcome.errorMessage)
        setErrorMessage(outcome.errorMessage);
    if (outcome.lastResponse)
        setLastResponse(outcome.lastResponse);
    setIsLoading(false);
    setStreamingContent(QString());
    if (wasInEditor)
        Q_EMIT isStreamingIntoEditorChanged();
}

void AIChatViewModel::stopGenerating()
{
    // The search itself is not cancelled; its handler finds the flag lowered and returns. The
    // prompt, context and attachments remain, since only continueSend clears them.
    if (m_isSending) {
        // Stopped while the vault was searched: the send is dropped.
        m_isSending = false;
    }
    if (m_run) {
        // The loading state is left for runEnded to reset when the run reports its end.
        m_run->stop();
        return;
    }
    setIsLoading(false);
    setStreamingContent(QString());
}

QList<ChatMessage> AIChatViewModel::requestMessages() const
{
    if (!m_services.conversations || !m_windowConversationID)
        return {};
    return ChatPromptAssembly::requestMessages(m_services.conversations->messages(*m_windowConversationID),
                                               LLMSettings(m_store).contextMessageLimit());
}

QString AIChatViewModel::vaultStructureOutline(int limit) const
{
    if (!m_services.vault)
        return {};
    // Holding the shared pointer keeps this index alive while it is read, even if the vault
    // replaces it meanwhile.
    const std::shared_ptr<const VaultIndex> scan = m_services.vault->index();
    if (!scan)
        return {};
    // A scan brings its notes in order; only an index made otherwise (the
    // empty one before any scan) is sorted here.
    if (scan->markdownPathsInCodePointOrder)
        return ChatPromptAssembly::vaultStructureOutline(*scan->markdownPathsInCodePointOrder, limit);
    return ChatPromptAssembly::vaultStructureOutline(ChatPromptAssembly::sortedMarkdownPaths(scan->files), limit);
}
