#include "ai/engine/LLMReply.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

LLMReply::LLMReply(StreamFormat format, const TimeLimits &limits, QObject *parent)
    : QObject(parent)
    , m_format(format)
    , m_limits(limits)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Qt reports our abort like any other cancellation: remember why.
        m_timedOut = true;
        if (m_reply)
            m_reply->abort();
    });
}

LLMReply::~LLMReply()
{
    cancel();
}

void LLMReply::start(QNetworkAccessManager &session, const QNetworkRequest &request, const QByteArray &body)
{
    // Cancelled while its key was being read: nothing goes out.
    if (m_done)
        return;
    m_reply = session.post(request, body);
    // Qt's network thread reads ahead only this far, whatever the server sends.
    m_reply->setReadBufferSize(4 * readSliceBytes);
    connect(m_reply, &QNetworkReply::readyRead, this, &LLMReply::readAvailable);
    connect(m_reply, &QNetworkReply::finished, this, &LLMReply::onNetworkFinished);
    m_timer.start(m_limits.firstByte);
}

void LLMReply::failBeforeSending(const LLMError &error)
{
    QMetaObject::invokeMethod(this, [this, error] { fail(error); }, Qt::QueuedConnection);
}

void LLMReply::cancel()
{
    if (m_done)
        return;
    m_done = true;
    m_timer.stop();
    release();
}

bool LLMReply::checkStatus()
{
    if (m_statusChecked)
        return true;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return true; // no head yet, or a transport failure: judged when it ends
    m_statusChecked = true;
    const int code = status.toInt();
    if (code < 200 || code > 299) {
        // The body of a failed status is not read: nothing the server wrote
        // reaches the user.
        m_statusFailed = true;
        fail(LLMError::httpError(code));
        return false;
    }
    return true;
}

void LLMReply::readAvailable()
{
    m_readQueued = false;
    if (m_done || !checkStatus())
        return;
    if (m_reply->isOpen()) {
        const QByteArray bytes = m_reply->read(readSliceBytes);
        if (!bytes.isEmpty()) {
            m_timer.start(m_limits.idle);
            m_bytes += bytes.size();
            if (!m_parser.feed(bytes, m_events)) {
                fail(LLMError::of(LLMError::Kind::invalidResponse));
                return;
            }
            if (!takeEvents())
                return;
            if (m_bytes > maxReplyBytes) {
                fail(LLMError::of(LLMError::Kind::replyTooLong));
                return;
            }
        }
    }
    if (m_reply->isOpen() && m_reply->bytesAvailable() > 0) {
        if (!m_readQueued) {
            m_readQueued = true;
            QMetaObject::invokeMethod(this, &LLMReply::readAvailable, Qt::QueuedConnection);
        }
        return;
    }
    if (m_networkFinished)
        conclude();
}

// Hands the parsed events on; false once the reply has ended on one of them.
bool LLMReply::takeEvents()
{
    const QList<SSEEvent> events = std::exchange(m_events, {});
    for (const SSEEvent &event : events) {
        const StreamStep step = StreamReaders::read(m_format, event);
        m_recognised = m_recognised || step.recognised;
        m_complete = m_complete || step.completes;
        m_lengthLimited = m_lengthLimited || step.lengthLimited;
        if (step.filteredBy)
            m_filteredBy = step.filteredBy;
        if (step.chunk) {
            QString text = *step.chunk;
            const qsizetype allowed = allowedLength(text);
            const bool tooLong = allowed < text.size();
            if (tooLong) {
                text.truncate(allowed);
                if (!text.isEmpty() && text.back().isHighSurrogate())
                    text.chop(1);
            }
            m_characters += text.size();
            // A receiver may cancel from its slot.
            QPointer<LLMReply> guard(this);
            Q_EMIT chunk(text);
            if (!guard || m_done)
                return false;
            if (tooLong) {
                fail(LLMError::of(LLMError::Kind::replyTooLong));
                return false;
            }
        }
        if (step.serverError) {
            fail(LLMError::of(LLMError::Kind::serverError, *step.serverError));
            return false;
        }
    }
    return true;
}

// How much of the next text the reply may still take.
qsizetype LLMReply::allowedLength(QStringView text)
{
    const qsizetype left = maxReplyCharacters - m_characters;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i >= left)
            return i;
        // Scripts written without spaces break between their letters.
        const QChar c = text.at(i);
        if (c.isSpace() || c.category() == QChar::Letter_Other)
            m_unbrokenRun = 0;
        else if (++m_unbrokenRun > maxUnbrokenRun)
            return i;
    }
    return text.size();
}

LLMError LLMReply::transportFailure() const
{
    if (m_timedOut)
        return LLMError::of(LLMError::Kind::timeout);
    switch (m_reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
        return LLMError::of(LLMError::Kind::serverUnreachable, m_reply->errorString());
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return LLMError::of(LLMError::Kind::noNetwork);
    default:
        return LLMError::of(LLMError::Kind::connectionFailed, m_reply->errorString());
    }
}

void LLMReply::onNetworkFinished()
{
    // What is still buffered is read first, a slice a turn as before: Qt
    // does not hold every body to the read buffer's size, and a fast server's
    // whole reply, megabytes of it, can be waiting here. Read in one go, it
    // would hold the window (and a click on Stop) until the end.
    m_networkFinished = true;
    readAvailable();
}

void LLMReply::conclude()
{
    if (m_done)
        return;
    if (m_timedOut) {
        fail(LLMError::of(LLMError::Kind::timeout));
        return;
    }
    const bool transferFailed = m_reply->error() != QNetworkReply::NoError;
    if (!m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        fail(transferFailed ? transportFailure() : LLMError::of(LLMError::Kind::invalidResponse));
        return;
    }
    if (!checkStatus())
        return;
    // Whether the body is whole is read from the body itself: a close before
    // the provider's end marker, in the middle of a line or not, leaves a
    // short answer that must not pass for a whole one, and Qt reports such a
    // close as an error or as a clean end depending on how it came (FIN or
    // RST, chunked or not). Once a whole event carried the end, the answer
    // is whole: a line cut off after it (a "[DONE]" that follows a finish
    // reason) is left unread.
    if (!m_parser.endsInsideLine()) {
        if (!m_parser.finish(m_events)) {
            fail(LLMError::of(LLMError::Kind::invalidResponse));
            return;
        }
        if (!takeEvents())
            return;
    }
    if (!m_recognised) {
        fail(transferFailed ? transportFailure() : LLMError::of(LLMError::Kind::invalidResponse));
        return;
    }
    if (!m_complete) {
        fail(LLMError::of(LLMError::Kind::replyCutOff));
        return;
    }
    if (m_filteredBy) {
        fail(LLMError::of(LLMError::Kind::replyFiltered, *m_filteredBy));
        return;
    }
    if (m_lengthLimited) {
        fail(LLMError::of(LLMError::Kind::replyAtLengthLimit));
        return;
    }
    succeed();
}

void LLMReply::release()
{
    if (!m_reply)
        return;
    m_reply->disconnect(this);
    // Only a reply still running is aborted. One whose head carried a failing
    // status has its error queued by Qt already (an abort on top makes Qt
    // report the error twice); deleting it closes its connection.
    if (m_reply->isRunning() && m_reply->error() == QNetworkReply::NoError && !m_statusFailed)
        m_reply->abort();
    m_reply->deleteLater();
}

void LLMReply::succeed()
{
    m_done = true;
    m_timer.stop();
    if (m_reply)
        m_reply->deleteLater();
    Q_EMIT finished();
}

void LLMReply::fail(const LLMError &error)
{
    if (m_done)
        return;
    m_done = true;
    m_timer.stop();
    release();
    Q_EMIT failed(error);
}
