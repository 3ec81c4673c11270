#include "ai/engine/ChatReplyRun.h"

#include "ai/engine/ChatEditor.h"
#include "ai/engine/ConversationManager.h"
#include "ai/engine/LLMReply.h"
#include "platform/Graphemes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cmath>

ChatReplyRun::Clock ChatReplyRun::steadyClock()
{
    return [] {
        static QElapsedTimer timer = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return double(timer.nsecsElapsed()) / 1e9;
    };
}

ChatReplyRun::ChatReplyRun(ConversationManager &store, const QUuid &conversationID, const QUuid &messageID,
                           ChatEditor *editor, Clock clock, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_conversationID(conversationID)
    , m_messageID(messageID)
    , m_editor(editor)
    , m_toEditor(editor != nullptr)
    , m_clock(clock ? std::move(clock) : steadyClock())
{
    m_startTime = m_clock();
    m_lastFlush = m_startTime;
    m_lastEditorFlush = m_startTime;
    if (m_editor) {
        m_editorTimer = new QTimer(this);
        m_editorTimer->setSingleShot(true);
        connect(m_editorTimer, &QTimer::timeout, this, &ChatReplyRun::refresh);
        m_editor->beginAnswer();
    }
}

ChatReplyRun::~ChatReplyRun()
{
    if (!m_ended)
        stop();
}

namespace {

int tokensForCharacters(qsizetype characters)
{
    return characters < 4 ? 1 : int(characters / 4);
}

} // namespace

int ChatReplyRun::tokensOf(const QString &chunk)
{
    return tokensForCharacters(Graphemes::count(chunk));
}

std::optional<double> ChatReplyRun::rate(int tokens, double elapsed, double streamed)
{
    if (tokens < minimumRateTokens || streamed < minimumRateSeconds || elapsed <= 0)
        return std::nullopt;
    return tokens / elapsed;
}

double ChatReplyRun::refreshInterval(qsizetype characters)
{
    if (characters < 2000)
        return 0.1;
    if (characters < 5000)
        return 0.25;
    return 0.5;
}

void ChatReplyRun::start(LLMReply *reply)
{
    if (m_ended) {
        reply->cancel();
        reply->deleteLater();
        return;
    }
    m_reply = reply;
    connect(reply, &LLMReply::chunk, this, &ChatReplyRun::takeChunk);
    connect(reply, &LLMReply::finished, this, &ChatReplyRun::finish);
    connect(reply, &LLMReply::failed, this, &ChatReplyRun::fail);
}

void ChatReplyRun::takeChunk(const QString &chunk)
{
    if (m_ended)
        return;
    m_accumulated += chunk;
    const qsizetype characters = Graphemes::count(chunk);
    m_characters += characters;
    m_tokenCount += tokensForCharacters(characters);
    const double now = m_clock();
    if (!m_timeToFirstToken) {
        m_timeToFirstToken = now - m_startTime;
        Q_EMIT firstTokenArrived(*m_timeToFirstToken);
        // Stopped from there: the answer went no further.
        if (m_ended)
            return;
    }
    if (m_toEditor && m_editor) {
        // A fast stream's chunks go in together, and the chat is refreshed
        // in the same turn: every change lays out and paints the window again.
        if (!m_editorTimer->isActive()) {
            const double wait = std::max(0.0, m_lastEditorFlush + editorInterval - now);
            m_editorTimer->start(int(std::ceil(wait * 1000)));
        }
        return;
    }
    refreshChat(now);
}

void ChatReplyRun::refresh()
{
    if (m_ended)
        return;
    if (noteIsBehind()) {
        // Input that came while the note took the last slice is handled
        // before the next: within a turn of the event loop the windowing
        // system's events come after the timers, so a click on Stop made
        // during a slice would otherwise let one more in. Timers wait, so
        // this turn cannot start another.
        const QPointer<ChatReplyRun> alive(this);
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
        if (!alive || m_ended)
            return;
    }
    typeIntoEditor();
    if (noteIsBehind()) {
        // The rest goes in on the next turn, after whatever input waits
        // (a click on Stop keeps the note as it is then).
        m_editorTimer->start(0);
    } else if (m_replyEnd) {
        endNow();
        return;
    }
    refreshChat(m_clock());
}

bool ChatReplyRun::noteIsBehind() const
{
    return m_toEditor && m_editor && m_typedLength < m_accumulated.size();
}

QString ChatReplyRun::seenText() const
{
    return m_toEditor && m_editor ? m_accumulated.left(m_typedLength) : m_accumulated;
}

void ChatReplyRun::refreshChat(double now)
{
    // The note's first text goes to the chat at once: "Thinking…" beside a
    // note that already fills reads as a Stop that would keep nothing.
    const bool firstText = m_shown.isEmpty() && m_toEditor && m_editor && m_typedLength > 0;
    if (!firstText && now - m_lastFlush < refreshInterval(m_characters))
        return;
    const QString seen = seenText();
    show(seen);
    writeContent(seen);
    m_lastFlush = now;
}

void ChatReplyRun::finish()
{
    if (m_ended || m_replyEnd)
        return;
    m_replyEnd = ReplyEnd{std::nullopt, m_clock()};
    endOnceTyped();
}

void ChatReplyRun::fail(const LLMError &error)
{
    if (m_ended || m_replyEnd)
        return;
    m_replyEnd = ReplyEnd{error, m_clock()};
    endOnceTyped();
}

void ChatReplyRun::endOnceTyped()
{
    // What the note has not yet got of the answer goes in first, a slice a
    // turn from the timer, and the run is still running meanwhile: a Stop
    // then keeps the note as the user sees it.
    if (noteIsBehind()) {
        if (!m_editorTimer->isActive())
            m_editorTimer->start(0);
        return;
    }
    endNow();
}

void ChatReplyRun::endNow()
{
    const ReplyEnd replyEnd = *m_replyEnd;
    if (replyEnd.error)
        endFailed(*replyEnd.error);
    else
        endFinished(replyEnd.time);
}

void ChatReplyRun::endFinished(double now)
{
    show(m_accumulated);
    writeContent(m_accumulated);
    Outcome outcome;
    if (m_timeToFirstToken)
        outcome.tokensPerSecond = rate(m_tokenCount, now - m_startTime, now - m_startTime - *m_timeToFirstToken);
    const std::optional<double> firstToken = m_timeToFirstToken;
    m_store.editMessage(m_conversationID, m_messageID, [&](ChatMessage &message) {
        message.tokensPerSecond = outcome.tokensPerSecond;
        message.timeToFirstToken = firstToken;
    });
    outcome.lastResponse = m_accumulated;
    end(outcome, ChatEditor::AnswerEnd::whole);
}

void ChatReplyRun::endFailed(const LLMError &error)
{
    const QString description = error.description();
    Outcome outcome;
    outcome.kind = Outcome::Kind::Failed;
    outcome.errorMessage = description;
    const QString marker = errorMarkerStart + description + QLatin1Char(']');
    if (m_accumulated.isEmpty()) {
        writeContent(marker);
    } else {
        writeContent(m_accumulated + QStringLiteral("\n\n") + marker);
        outcome.lastResponse = m_accumulated;
    }
    end(outcome, error.kind == LLMError::Kind::replyAtLengthLimit ? ChatEditor::AnswerEnd::atLengthLimit
                                                                   : ChatEditor::AnswerEnd::cutOff);
}

void ChatReplyRun::stop()
{
    if (m_ended)
        return;
    Outcome outcome;
    outcome.kind = Outcome::Kind::Stopped;
    // What the user saw: the text typed into the note, or the chat's when the
    // note's window closed during the answer and the rest went to the chat.
    const QString kept = m_toEditor ? m_accumulated.left(std::max<qsizetype>(m_typedLength, m_shown.size())) : m_shown;
    if (!kept.isEmpty()) {
        writeContent(kept + cancelledMarker);
        outcome.lastResponse = kept;
    } else {
        // Nothing of the answer was seen: the question is still answered, by
        // the marker, so the conversation never holds two questions in a row.
        writeContent(cancelledText);
    }
    end(outcome, ChatEditor::AnswerEnd::cutOff);
}

void ChatReplyRun::show(const QString &text)
{
    if (m_shown == text)
        return;
    m_shown = text;
    Q_EMIT shownTextChanged(m_shown);
}

void ChatReplyRun::writeContent(const QString &content)
{
    m_store.editMessage(m_conversationID, m_messageID, [&](ChatMessage &message) { message.content = content; });
}

void ChatReplyRun::typeIntoEditor()
{
    if (m_editorTimer)
        m_editorTimer->stop();
    m_lastEditorFlush = m_clock();
    if (m_typedLength == m_accumulated.size() || !m_editor)
        return;
    // At most a slice: a fast answer gathers far more between two edits than
    // the note takes in a moment, and the window answers no click meanwhile.
    qsizetype end = std::min(m_accumulated.size(), m_typedLength + editorSliceCharacters);
    if (end < m_accumulated.size() && end > m_typedLength + 1
        && (m_accumulated.at(end - 1).isHighSurrogate() || m_accumulated.at(end - 1) == QLatin1Char('\r')))
        --end;
    const QString text = m_accumulated.sliced(m_typedLength, end - m_typedLength);
    m_typedLength = end;
    m_editor->typeAnswer(text);
}

void ChatReplyRun::end(const Outcome &outcome, ChatEditor::AnswerEnd noteEnd)
{
    m_ended = true;
    if (m_editorTimer)
        m_editorTimer->stop();
    if (m_reply) {
        // Nothing the connection still delivers may reach this run.
        m_reply->disconnect(this);
        m_reply->cancel();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    // A finished or failed answer is in whole by now; a stopped one stays
    // as it was at the click. Then the answer is closed.
    if (m_toEditor && m_editor)
        m_editor->endAnswer(noteEnd);
    Q_EMIT ended(outcome);
}
