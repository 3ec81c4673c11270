#include "ai/panel/ChatListFollowing.h"

#include <QTimer>

ChatListFollowing::ChatListFollowing(std::function<void()> scrollToEnd, QObject *context)
    : QObject(context)
    , m_scrollToEnd(std::move(scrollToEnd))
    , m_streaming(new QTimer(this))
{
    m_streaming->setSingleShot(true);
    connect(m_streaming, &QTimer::timeout, this, &ChatListFollowing::followStream);
}

bool ChatListFollowing::hasPendingStreamingScroll() const
{
    return m_streaming->isActive();
}

void ChatListFollowing::appeared(bool hasMessages)
{
    if (m_initiallyScrolled)
        return;
    m_initiallyScrolled = true;
    if (hasMessages)
        QTimer::singleShot(m_delays.initialMs, this, [this] { m_scrollToEnd(); });
}

void ChatListFollowing::userScrolled()
{
    // A follow still waiting would pull the reader back down.
    setAutoScroll(false);
    cancelStreamingScroll();
}

void ChatListFollowing::messagesChanged()
{
    setAutoScroll(true);
    m_scrollToEnd();
}

void ChatListFollowing::loadingChanged(bool isLoading)
{
    setAutoScroll(true);
    if (!isLoading)
        cancelStreamingScroll();
    m_scrollToEnd();
}

void ChatListFollowing::streamingContentChanged()
{
    if (!m_autoScroll || m_streaming->isActive())
        return;
    // Once a streaming delay has passed since the last follow, the list
    // follows in the same turn as the text, so both show in one frame (a
    // frame of its own would paint and compose the window again).
    const qint64 sinceLast = m_lastStreamingScroll.isValid() ? m_lastStreamingScroll.elapsed() : m_delays.streamingMs;
    if (sinceLast >= m_delays.streamingMs) {
        followStream();
        return;
    }
    m_streaming->start(int(m_delays.streamingMs - sinceLast));
}

void ChatListFollowing::followStream()
{
    m_lastStreamingScroll.start();
    m_scrollToEnd();
}

void ChatListFollowing::disappeared()
{
    cancelStreamingScroll();
}

void ChatListFollowing::follow()
{
    setAutoScroll(true);
    m_scrollToEnd();
}

void ChatListFollowing::setAutoScroll(bool enabled)
{
    if (enabled == m_autoScroll)
        return;
    m_autoScroll = enabled;
    Q_EMIT autoScrollEnabledChanged(enabled);
}

void ChatListFollowing::cancelStreamingScroll()
{
    m_streaming->stop();
}
