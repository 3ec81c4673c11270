#include "ai/engine/ChatReplyRun.h"

#include "ai/engine/ChatEditor.h"
#include "ai/engine/ConversationManager.h"
#include "ai/engine/LLMReply.h"
#include "platform/Graphemes.h"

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
    typeIntoEditor();
    refreshChat(m_clock());
}

void ChatReplyRun::refreshChat(double now)
{
    if (now - m_lastFlush < refreshInterval(m_characters))
        return;
    show(m_accumulated);
    writeContent(m_accumulated);
    m_lastFlush = now;
}

void ChatReplyRun::finish()
{
    if (m_ended)
        return;
    show(m_accumulated);
    writeContent(m_accumulated);
    const double elapsed = m_clock() - m_startTime;
    Outcome outcome;
    if (elapsed > 0 && m_tokenCount >= 1)
        outcome.tokensPerSecond = m_tokenCount / elapsed;
    const std::optional<double> firstToken = m_timeToFirstToken;
    m_store.editMessage(m_conversationID, m_messageID, [&](ChatMessage &message) {
        message.tokensPerSecond = outcome.tokensPerSecond;
        message.timeToFirstToken = firstToken;
    });
    outcome.lastResponse = m_accumulated;
    end(outcome);
}

void ChatReplyRun::fail(const LLMError &error)
{
    if (m_ended)
        return;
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
    end(outcome);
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
        // Nothing of the answer was seen: no empty answer stays behind.
        m_store.removeMessage(m_conversationID, m_messageID);
    }
    end(outcome);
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
    const QString text = m_accumulated.mid(m_typedLength);
    m_typedLength = m_accumulated.size();
    m_editor->typeAnswer(text);
}

void ChatReplyRun::end(const Outcome &outcome)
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
    if (m_toEditor && m_editor) {
        // A finished or failed answer goes in whole; a stopped one stays as
        // it was at the click. Then the answer is closed.
        if (outcome.kind != Outcome::Kind::Stopped)
            typeIntoEditor();
        m_editor->endAnswer(outcome.kind != Outcome::Kind::Finished);
    }
    Q_EMIT ended(outcome);
}
