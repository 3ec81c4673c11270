#pragma once

#include "ai/engine/LLMError.h"
#include "ai/engine/SSEParser.h"
#include "ai/engine/StreamReaders.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// How long a chat reply may keep the user waiting.
struct LLMTimeLimits {
    // Until the response head and the first body byte: a local model on
    // a CPU may read a long context for minutes before it answers.
    std::chrono::milliseconds firstByte{300000};
    // Between two bytes once the answer flows; there is no cap on the
    // whole exchange, so a slow model's long answer is never cut.
    std::chrono::milliseconds idle{15000};
};

// One streamed chat reply. It emits chunk() for each piece of text in order,
// then exactly one of finished() or failed(); after cancel() it emits
// nothing more and its connection is closed. Signals always come from the
// event loop, never from inside the call that made the reply. It finishes
// only when a whole event of the provider's marked the answer complete before
// the connection closed (what follows such an event may be cut off); any
// other end is a failure (replyCutOff) after the text so far. An answer the
// model ended at its length limit fails too (replyAtLengthLimit) once the
// stream has ended: it is whole as a stream, short as an answer. So does one
// the provider's filter stopped (replyFiltered, with the provider's reason).
//
// A reply is bounded: past maxReplyCharacters of text, a run of more than
// maxUnbrokenRun characters with no white space in it (no answer has one;
// laid out in a window, its cost grows with the square of its length), or
// maxReplyBytes of body, it stops reading, hands on the text up to the limit
// and fails with replyTooLong. It reads what arrived in slices, one per turn of the event
// loop, also once the connection has finished with much of the body still
// unread, so a server that sends faster than the program reads never holds
// the main thread (and a Stop) for long.
class LLMReply : public QObject
{
    Q_OBJECT

public:
    using TimeLimits = LLMTimeLimits;

    static constexpr qsizetype maxReplyCharacters = 2 * 1024 * 1024;
    static constexpr qsizetype maxUnbrokenRun = 32 * 1024;
    static constexpr qsizetype maxReplyBytes = 64 * 1024 * 1024;
    static constexpr qsizetype readSliceBytes = 256 * 1024;

    explicit LLMReply(StreamFormat format, const TimeLimits &limits = {}, QObject *parent = nullptr);
    ~LLMReply() override;

    // Sends the request on `session` (the window's network manager).
    void start(QNetworkAccessManager &session, const QNetworkRequest &request, const QByteArray &body);
    // Fails before anything was sent.
    void failBeforeSending(const LLMError &error);
    // Stops the reply and closes its connection; no signal follows.
    void cancel();

    bool isDone() const { return m_done; }

Q_SIGNALS:
    void chunk(const QString &text);
    void finished();
    void failed(const LLMError &error);

private:
    void readAvailable();
    void onNetworkFinished();
    // Ends the reply once the connection finished and all it brought was read.
    void conclude();
    bool checkStatus();
    bool takeEvents();
    qsizetype allowedLength(QStringView text);
    void succeed();
    void release();
    void fail(const LLMError &error);
    LLMError transportFailure() const;

    StreamFormat m_format;
    TimeLimits m_limits;
    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
    SSEParser m_parser;
    QList<SSEEvent> m_events;
    qsizetype m_characters = 0;
    qsizetype m_unbrokenRun = 0;
    qsizetype m_bytes = 0;
    bool m_readQueued = false;
    bool m_networkFinished = false;
    bool m_statusChecked = false;
    bool m_statusFailed = false;
    bool m_recognised = false;
    bool m_complete = false;
    bool m_lengthLimited = false;
    std::optional<QString> m_filteredBy;
    bool m_timedOut = false;
    bool m_done = false;
};
