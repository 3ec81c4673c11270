#pragma once

#include "ai/engine/ChatEditor.h"
#include "ai/engine/LLMError.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class ConversationManager;
class QTimer;
class LLMReply;

// One reply of a window's chat: it reads the client's chunks, keeps the
// answer, refreshes what the chat shows at a rate that slows as the answer
// grows, types what arrived into the editor when asked to (gathered, at most
// every editorInterval, so a fast stream costs few edits and paints), and
// writes the answer, its figures or its error into its own message of the
// store, found by id. It ends exactly once (ended()); after that, and after
// stop(), nothing of it writes anywhere.
//
// The editor is typed into only from a timer, never in the turn a chunk
// arrives, and at most editorSliceCharacters a turn: a click on Stop that
// waits in the event queue behind chunks is handled before any of them
// reaches the note, and never waits behind a long edit. Stop keeps the answer
// as the user saw it at the click. When the reply ends before the note has
// all of it, the rest goes in first (the run is still running, and the chat
// shows what the note has); then the run ends.
class ChatReplyRun : public QObject
{
    Q_OBJECT

public:
    // Seconds of a steady clock; tests step it by hand.
    using Clock = std::function<double()>;
    static Clock steadyClock();

    struct Outcome
    {
        enum class Kind { Finished, Failed, Stopped };
        Kind kind = Kind::Finished;
        // The answer for "insert into the editor": none when nothing arrived
        // before a failure or a Stop.
        std::optional<QString> lastResponse;
        // The failure's description.
        std::optional<QString> errorMessage;
        std::optional<double> tokensPerSecond;
    };

    // Starts the clock and, with an editor, locks it for the answer.
    ChatReplyRun(ConversationManager &store, const QUuid &conversationID, const QUuid &messageID,
                 ChatEditor *editor, Clock clock, QObject *parent = nullptr);
    // A run still going is stopped, as the Stop control does.
    ~ChatReplyRun() override;

    // Reads `reply`, which the run owns from now on.
    void start(LLMReply *reply);
    // Ends the run now: the answer as the user sees it is kept with a
    // marker (the text typed into the editor, else the text shown), nothing
    // that arrived since goes anywhere, the editor is finished and unlocked,
    // the connection closed. With no text seen the answer is the marker
    // alone, so the question keeps an answer of its own.
    void stop();

    bool isRunning() const { return !m_ended; }
    bool streamsIntoEditor() const { return m_toEditor; }
    QUuid messageID() const { return m_messageID; }
    // The answer as the chat shows it (throttled).
    QString shownText() const { return m_shown; }

    // Estimated tokens of one chunk: a quarter of its characters, at least 1.
    static int tokensOf(const QString &chunk);
    // Seconds between two refreshes of the chat for an answer of `characters`.
    static double refreshInterval(qsizetype characters);

    // Seconds between two edits of the editor while an answer streams in
    // (the chat is refreshed with them).
    static constexpr double editorInterval = 0.15;
    // Characters typed into the editor in one turn of the event loop at most;
    // what is left goes in on the next turns, with input handled between.
    static constexpr qsizetype editorSliceCharacters = 32 * 1024;

    static inline const QString cancelledText = QStringLiteral("[Cancelled]");
    // What a stopped answer ends with, after the text the user saw.
    static inline const QString cancelledMarker = QStringLiteral("\n\n") + cancelledText;

    // A rate is given only for an answer whose text came over at least this
    // long and brought at least minimumRateTokens: a burst that arrives at
    // once, or a word or two, measures the connection, not the model, and
    // would read as millions of tokens a second.
    static constexpr double minimumRateSeconds = 0.25;
    static constexpr int minimumRateTokens = 8;
    // Tokens a second over `elapsed` seconds, when the text came over
    // `streamed` seconds; none when that says nothing.
    static std::optional<double> rate(int tokens, double elapsed, double streamed);
    // A failed reply ends with this, the error's description and "]", a
    // blank line after the text that came (alone when none did).
    static inline const QString errorMarkerStart = QStringLiteral("[Error: ");

Q_SIGNALS:
    void shownTextChanged(const QString &text);
    void firstTokenArrived(double seconds);
    void ended(const ChatReplyRun::Outcome &outcome);

private:
    void takeChunk(const QString &chunk);
    void finish();
    void fail(const LLMError &error);
    void endOnceTyped();
    void endNow();
    void endFinished(double now);
    void endFailed(const LLMError &error);
    bool noteIsBehind() const;
    // The answer as far as the user has it: what the note got while the
    // answer streams into it, else all that came.
    QString seenText() const;
    void show(const QString &text);
    void writeContent(const QString &content);
    void refresh();
    void refreshChat(double now);
    void typeIntoEditor();
    void end(const Outcome &outcome, ChatEditor::AnswerEnd noteEnd);

    ConversationManager &m_store;
    QUuid m_conversationID;
    QUuid m_messageID;
    QPointer<ChatEditor> m_editor;
    bool m_toEditor = false;
    Clock m_clock;
    QPointer<LLMReply> m_reply;

    double m_startTime = 0;
    double m_lastFlush = 0;
    QString m_accumulated;
    // Characters of the answer, summed over its chunks: close enough to
    // choose the refresh rate, without counting the whole answer per chunk.
    qsizetype m_characters = 0;
    int m_tokenCount = 0;
    std::optional<double> m_timeToFirstToken;
    QString m_shown;
    bool m_ended = false;
    // How much of the answer the editor has, and when it was last typed into.
    qsizetype m_typedLength = 0;
    double m_lastEditorFlush = 0;
    QTimer *m_editorTimer = nullptr;
    // The reply has ended (with an error, or whole at `time`), and the run
    // ends once the note has all of the answer.
    struct ReplyEnd
    {
        std::optional<LLMError> error;
        double time = 0;
    };
    std::optional<ReplyEnd> m_replyEnd;
};
