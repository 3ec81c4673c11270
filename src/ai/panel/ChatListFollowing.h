#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <functional>

class QTimer;

// When the message list jumps to its end. It follows a streaming answer at
// most once per streaming delay: at once when the last follow is that long
// ago, else when the wait ends, to the text present then; a scroll by the
// user stops following until the conversation grows, a reply starts or ends,
// the window switches conversation or Follow is pressed.
// Timers run with the list as context, so nothing fires after it is gone.
class ChatListFollowing : public QObject
{
    Q_OBJECT

public:
    struct Delays
    {
        int initialMs = 50;
        int streamingMs = 150;
    };

    ChatListFollowing(std::function<void()> scrollToEnd, QObject *context);

    void setDelays(Delays delays) { m_delays = delays; }
    bool autoScrollEnabled() const { return m_autoScroll; }
    bool hasPendingStreamingScroll() const;
    bool hasInitiallyScrolledToBottom() const { return m_initiallyScrolled; }

    // The list is shown: the first time, a conversation with messages shows
    // its end shortly after.
    void appeared(bool hasMessages);
    // The user scrolled the list (wheel, scroll bar, keys).
    void userScrolled();
    // The number of visible messages changed, or the window shows another
    // conversation.
    void messagesChanged();
    void loadingChanged(bool isLoading);
    void streamingContentChanged();
    // The list left the screen.
    void disappeared();
    // The Follow button.
    void follow();

Q_SIGNALS:
    void autoScrollEnabledChanged(bool enabled);

private:
    void setAutoScroll(bool enabled);
    void followStream();
    void cancelStreamingScroll();

    std::function<void()> m_scrollToEnd;
    Delays m_delays;
    QTimer *m_streaming;
    QElapsedTimer m_lastStreamingScroll;
    bool m_autoScroll = true;
    bool m_initiallyScrolled = false;
};
