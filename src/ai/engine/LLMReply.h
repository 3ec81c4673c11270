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
// event loop, never from inside the call that made the reply.
class LLMReply : public QObject
{
    Q_OBJECT

public:
    using TimeLimits = LLMTimeLimits;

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
    bool checkStatus();
    bool takeEvents();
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
    bool m_statusChecked = false;
    bool m_statusFailed = false;
    bool m_recognised = false;
    bool m_timedOut = false;
    bool m_done = false;
};
