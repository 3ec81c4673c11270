#pragma once

#include "ai/engine/ChatRecords.h"
#include "ai/engine/ChatReplyRun.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class ChatEditor;
class ConversationManager;
class LLMReply;
class QNetworkAccessManager;
class UserDefaults;
class VaultEmbeddingsService;
class VaultManager;

// The chat state of one document window. The window creates one with itself
// and keeps it for its lifetime; the AI panel reads and drives it, and the
// window hands it the editor, the document's name and a sentence about the
// preview's background.
//
// Each model is bound to one conversation of the shared store, the window
// conversation: every message the window sends or receives goes there. A
// process-wide set of claimed ids keeps two windows opened together from
// taking the same empty conversation.
//
// Two flags are per window in memory but share one stored value each
// ("aiPanelVisible", "aiStreamIntoEditor"): every write stores the value, so
// the last window to write wins and new windows start from it.
class AIChatViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isPanelVisible READ isPanelVisible WRITE setIsPanelVisible NOTIFY isPanelVisibleChanged)
    Q_PROPERTY(bool streamIntoEditor READ streamIntoEditor WRITE setStreamIntoEditor NOTIFY streamIntoEditorChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString previewThemeHint READ previewThemeHint WRITE setPreviewThemeHint NOTIFY previewThemeHintChanged)
    Q_PROPERTY(QString inputText READ inputText WRITE setInputText NOTIFY inputTextChanged)
    Q_PROPERTY(QString streamingContent READ streamingContent NOTIFY streamingContentChanged)
    Q_PROPERTY(bool isStreamingIntoEditor READ isStreamingIntoEditor NOTIFY isStreamingIntoEditorChanged)
    Q_PROPERTY(bool hasContext READ hasContext NOTIFY contextChanged)
    Q_PROPERTY(QString contextText READ contextText WRITE setContextText NOTIFY contextChanged)
    Q_PROPERTY(QString contextLabel READ contextLabel NOTIFY contextChanged)
    Q_PROPERTY(int contextCharacterCount READ contextCharacterCount NOTIFY contextChanged)
    Q_PROPERTY(bool isContextTruncated READ isContextTruncated NOTIFY contextChanged)
    Q_PROPERTY(QString contextNotes READ contextNotes WRITE setContextNotes NOTIFY contextNotesChanged)
    Q_PROPERTY(int messagesVersion READ messagesVersion NOTIFY messagesChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(std::optional<QString> lastResponse READ lastResponse NOTIFY lastResponseChanged)
    Q_PROPERTY(std::optional<double> tokensPerSecond READ tokensPerSecond NOTIFY figuresChanged)
    Q_PROPERTY(std::optional<double> timeToFirstToken READ timeToFirstToken NOTIFY figuresChanged)
    Q_PROPERTY(std::optional<bool> useVaultContextOverride READ useVaultContextOverride WRITE
                   setUseVaultContextOverride NOTIFY useVaultContextOverrideChanged)
    Q_PROPERTY(std::optional<QUuid> windowConversationID READ windowConversationID NOTIFY windowConversationIDChanged)
    Q_PROPERTY(QList<AttachedFile> attachedFiles READ attachedFiles NOTIFY attachedFilesChanged)

public:
    static inline const QString panelVisibleKey = QStringLiteral("aiPanelVisible");
    static inline const QString streamIntoEditorKey = QStringLiteral("aiStreamIntoEditor");
    static inline const QString useVaultContextKey = QStringLiteral("aiUseVaultContext");
    static inline const QString sendVaultStructureKey = QStringLiteral("aiSendVaultStructure");

    // Starts the reply to a request's messages on the window's session.
    using ChatClient = std::function<LLMReply *(const QList<ChatMessage> &, QNetworkAccessManager &)>;
    // The files the user chose to attach (none on cancel).
    using FileChooser = std::function<QStringList()>;

    // What the window hands in. Without a store the model is bound to nothing
    // and every operation that needs a conversation does nothing.
    struct Services
    {
        ConversationManager *conversations = nullptr;
        ChatClient client;
        VaultManager *vault = nullptr;
        VaultEmbeddingsService *embeddings = nullptr;
        // The conversation a handed-over side column continues, if any.
        std::optional<QUuid> handedOverConversationID;
        ChatReplyRun::Clock clock;
    };
    // The program's shared store, client, vault and index.
    static Services sharedServices(const std::optional<QUuid> &handedOverConversationID);

    struct AttachedFile
    {
        QUuid id = QUuid::createUuid();
        QString name;
        QString content;

        bool operator==(const AttachedFile &) const = default;
    };

    // Reads both flags from `store` (the standard store in the program).
    explicit AIChatViewModel(UserDefaults &store, QObject *parent = nullptr);
    AIChatViewModel(UserDefaults &store, Services services, QObject *parent = nullptr);
    // A reply still coming in is stopped as Stop does.
    ~AIChatViewModel() override;

    // The AI panel is shown in the window.
    bool isPanelVisible() const { return m_isPanelVisible; }
    // Stores the value under "aiPanelVisible", also when it is unchanged.
    void setIsPanelVisible(bool visible);
    void togglePanel();

    // Answers are also typed into the editor (default true).
    bool streamIntoEditor() const { return m_streamIntoEditor; }
    // Stores the value under "aiStreamIntoEditor", also when it is unchanged.
    void setStreamIntoEditor(bool on);

    // A reply is being produced.
    bool isLoading() const { return m_isLoading; }
    void setIsLoading(bool loading);

    // The note of the same window, held weakly; a change of object notifies.
    ChatEditor *editor() const;
    void setEditor(ChatEditor *editor);

    // How the preview's background reads, for answers that write HTML or CSS.
    QString previewThemeHint() const { return m_previewThemeHint; }
    void setPreviewThemeHint(const QString &hint);

    // The document's file name without extension; none while untitled. It
    // labels the window's conversation.
    std::optional<QString> documentName() const { return m_documentName; }
    void updateDocumentName(const std::optional<QString> &name);

    // The window's own network session: its chat requests go through it, so
    // stopping one window's reply never touches another window's.
    QNetworkAccessManager &networkSession() const { return *m_networkSession; }

    // The prompt of the panel's input bar.
    QString inputText() const { return m_inputText; }
    void setInputText(const QString &text);
    // The answer received so far, refreshed at a throttled rate.
    QString streamingContent() const { return m_streamingContent; }
    // The running reply is being typed into the editor.
    bool isStreamingIntoEditor() const;
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    std::optional<double> tokensPerSecond() const { return m_tokensPerSecond; }
    std::optional<double> timeToFirstToken() const { return m_timeToFirstToken; }
    // The last finished, failed-with-text or stopped answer.
    std::optional<QString> lastResponse() const { return m_lastResponse; }

    // Captured context for the next message.
    bool hasContext() const { return m_hasContext; }
    QString contextText() const { return m_contextText; }
    // The viewer edits the captured text.
    void setContextText(const QString &text);
    QString contextLabel() const { return m_contextLabel; }
    int contextCharacterCount() const { return m_contextCharacterCount; }
    bool isContextTruncated() const { return m_isContextTruncated; }
    // The note's selection, else its whole text; nothing without a note or
    // with an empty one.
    void captureContext(ChatEditor *editor);
    void clearContext();
    // Cleans up and limits text to the context limit; sets isContextTruncated.
    QString prepareContextText(const QString &text);

    // Notes sent with every message of this window; never cleared by a send.
    QString contextNotes() const { return m_contextNotes; }
    void setContextNotes(const QString &notes);

    // The window's own choice about vault context; none follows the setting.
    std::optional<bool> useVaultContextOverride() const { return m_useVaultContextOverride; }
    void setUseVaultContextOverride(const std::optional<bool> &useVault);

    // Reference files for the next message.
    const QList<AttachedFile> &attachedFiles() const { return m_attachedFiles; }
    // Reads the file on a worker and attaches it (in the order asked) unless
    // one of that name is attached or coming; files that are not regular,
    // not UTF-8 text or PDFs without text are left out without a message.
    void attachFile(const QString &path);
    void removeAttachedFile(const QString &name);
    // The file of the open vault at `relativePath` (a row of the vault's
    // file list, dropped on the chat), resolved inside the vault folder; an
    // empty string without a vault or when the path leads out of it.
    QString vaultFilePath(const QString &relativePath) const;
    void setFileChooser(FileChooser chooser);
    void chooseFilesToAttach();
    // The reads still running, for tests and the quit path.
    bool isAttaching() const { return !m_pendingReads.isEmpty(); }

    // The store the window's conversation lives in; none without one.
    ConversationManager *conversationManager() const { return m_services.conversations; }

    // The window conversation.
    std::optional<QUuid> windowConversationID() const { return m_windowConversationID; }
    void newConversation();
    void switchToConversation(const QUuid &id);
    int messagesVersion() const { return m_messagesVersion; }
    // Its messages without the system ones, in stored order.
    QList<ChatMessage> visibleMessages() const;
    // Its characters over 4.
    int estimatedTokenCount() const;
    std::optional<QString> lastAssistantContent() const;
    // The ids claimed by live chat models (main thread).
    static const QSet<QUuid> &claimedConversationIDs();

    // Sends the input text (trimmed); refused while a reply is produced or a
    // send is being put together.
    void sendMessage();
    // A quick action: shows the panel, selects the conversation, with
    // `appendsAfter` puts the caret after the selection, then sends `prompt`.
    void runQuickAction(const QString &prompt, bool appendsAfter);
    void stopGenerating();

    // The history sent with a request.
    QList<ChatMessage> requestMessages() const;
    // The vault's Markdown notes in a few lines, at most `limit` by name.
    QString vaultStructureOutline(int limit) const;

Q_SIGNALS:
    void isPanelVisibleChanged();
    void streamIntoEditorChanged();
    void isLoadingChanged();
    void editorChanged();
    void previewThemeHintChanged();
    void documentNameChanged();
    void inputTextChanged();
    void streamingContentChanged();
    void isStreamingIntoEditorChanged();
    void errorMessageChanged();
    void figuresChanged();
    void lastResponseChanged();
    void contextChanged();
    void contextNotesChanged();
    void useVaultContextOverrideChanged();
    void attachedFilesChanged();
    void windowConversationIDChanged();
    // The store changed: visibleMessages and estimatedTokenCount may differ.
    void messagesChanged();

private:
    struct PendingRead;
    struct SendDraft;

    void bindAtCreation(const std::optional<QUuid> &handedOver);
    void bindTo(const std::optional<QUuid> &id);
    bool windowConversationExists() const;
    void performSend(const QString &prompt);
    void continueSend(std::shared_ptr<SendDraft> draft);
    void startStreaming();
    void runEnded(const ChatReplyRun::Outcome &outcome);
    void applyReads();
    void setErrorMessage(const std::optional<QString> &message);
    void setLastResponse(const std::optional<QString> &response);
    void setStreamingContent(const QString &text);
    void setFigures(std::optional<double> tokensPerSecond, std::optional<double> timeToFirstToken);
    bool useVaultContext() const;

    UserDefaults &m_store;
    Services m_services;
    bool m_isPanelVisible = false;
    bool m_streamIntoEditor = true;
    bool m_isLoading = false;
    QPointer<ChatEditor> m_editor;
    QString m_previewThemeHint;
    std::optional<QString> m_documentName;
    QNetworkAccessManager *m_networkSession;

    QString m_inputText;
    QString m_streamingContent;
    std::optional<QString> m_errorMessage;
    std::optional<double> m_tokensPerSecond;
    std::optional<double> m_timeToFirstToken;
    std::optional<QString> m_lastResponse;
    bool m_hasContext = false;
    QString m_contextText;
    QString m_contextLabel;
    int m_contextCharacterCount = 0;
    bool m_isContextTruncated = false;
    QString m_contextNotes;
    std::optional<bool> m_useVaultContextOverride;
    QList<AttachedFile> m_attachedFiles;
    QList<std::shared_ptr<PendingRead>> m_pendingReads;
    FileChooser m_fileChooser;

    std::optional<QUuid> m_windowConversationID;
    int m_messagesVersion = 0;
    bool m_isSending = false;
    quint64 m_sendToken = 0;
    ChatReplyRun *m_run = nullptr;
};
