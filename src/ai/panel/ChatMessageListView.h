#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QUuid>

class ChatFollowButton;
class ChatListFollowing;
class ChatMessageListModel;
class ChatMessageRow;
class ChatStreamingBubble;
class ChatThinkingRow;
class QAbstractAnimation;
class QTimer;

// The conversation of the AI panel, oldest first, then the answer on its
// way. The list lays its rows out itself and keeps widgets only for the rows
// on screen and a screen around them, handing them to other rows as it
// scrolls; a row not yet measured counts with an estimate from its text, and
// idle slices of a few milliseconds measure the rest. When rows above change
// height the top row stays put (the end, while following a streaming answer).
class ChatMessageListView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit ChatMessageListView(ChatMessageListModel &model, QWidget *parent = nullptr);
    ~ChatMessageListView() override;

    ChatMessageListModel &model() const { return m_model; }
    ChatListFollowing &following() const { return *m_following; }
    ChatFollowButton *followButton() const { return m_follow; }
    ChatStreamingBubble *streamingBubble() const { return m_streaming; }
    ChatThinkingRow *thinkingRow() const { return m_thinking; }
    // The widget of a message's row while it has one.
    ChatMessageRow *rowWidget(const QUuid &id) const { return m_active.value(id); }
    QList<ChatMessageRow *> rowWidgets() const { return m_active.values(); }
    // Rows measured at the current width.
    qsizetype measuredCount() const;
    // The row's top in the content.
    int rowTop(qsizetype index);
    bool isAtEnd() const;
    // The list's controls in reading order (the stop buttons, Follow, the
    // latest answer's actions); hidden ones are skipped by Tab.
    QList<QWidget *> tabStops() const;

    // Room kept free above the first row (for what lies over the list's top
    // edge, the context-size banner), so nothing of the conversation hides
    // under it.
    void setTopInset(int inset);

    void scrollToEnd();
    // Measures every row now (benchmarks; the list itself measures in slices).
    void measureAll();

Q_SIGNALS:
    void linkActivated(const QUrl &url);
    // One idle slice measured rows.
    void sliceMeasured();
    // Another row holds the answer actions.
    void tabStopsChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Slot
    {
        int height = 0;
        bool measured = false;
    };

    int rowWidth() const;
    int estimate(qsizetype index) const;
    void measure(qsizetype index);
    void recomputeTops();
    int contentHeight();
    qsizetype rowAt(int y);
    // What stays put while heights change: the top row and its offset, or
    // the end.
    struct Anchor
    {
        qsizetype row = -1;
        int offset = 0;
        bool end = false;
    };
    // While following, the end stays put as rows above change; a growing
    // streaming answer instead waits for the next follow.
    Anchor anchor(bool endWhileFollowing = true);
    void restore(const Anchor &anchor);
    void relayout();
    void placeWidgets(const Anchor &kept);
    void measureSlice();
    void scheduleSlices();
    void resetSlots();
    void refreshFollowButton();
    void placeFollowButton();
    ChatMessageRow *takeRowWidget();

    ChatMessageListModel &m_model;
    ChatListFollowing *m_following;
    QList<Slot> m_slots;
    QList<int> m_tops;
    bool m_topsDirty = true;
    int m_topInset = 0;
    int m_width = -1;
    bool m_placing = false;
    qsizetype m_visibleMessageCount = 0;
    QHash<QUuid, ChatMessageRow *> m_active;
    ChatMessageRow *m_actionsRow = nullptr;
    QList<ChatMessageRow *> m_pool;
    ChatStreamingBubble *m_streaming;
    ChatThinkingRow *m_thinking;
    ChatFollowButton *m_follow;
    bool m_followShown = false;
    QPointer<QAbstractAnimation> m_followAnimation;
    QTimer *m_slices;
};
