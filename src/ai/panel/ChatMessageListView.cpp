/*
 * Shows a conversation as a scrolling list in which each model row has a slot holding an estimated
 * or measured height, and the row tops are running sums of those heights. A change to the rows
 * takes an anchor, alters the slots, then calls restore, which sets the scroll range and value and
 * ends in placeWidgets, where the rows near the viewport get widgets from a pool. The anchor has
 * to be taken before the slots change, because it is worked out from the old tops. m_slots must
 * match the model's rows index for index, so the model's signals are handled here one for one.
 * Rows outside the window are measured by a timer in short slices.
 */
#include "ai/panel/ChatMessageListView.h"

#include "ai/engine/AIChatViewModel.h"
#include "ai/panel/AIPanelRules.h"
#include "ai/panel/ChatAnswerActions.h"
#include "ai/panel/ChatFollowButton.h"
#include "ai/panel/ChatListFollowing.h"
#include "ai/panel/ChatMessageListModel.h"
#include "ai/panel/ChatMessageRow.h"
#include "ai/panel/ChatStreamingBubble.h"
#include "style/StyleKit.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QToolButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

using RowKind = ChatMessageListModel::RowKind;

namespace {

constexpr int paddingX = 12;
constexpr int paddingY = 8;
constexpr int spacing = 12;
constexpr int endAnchor = 1;
// Four milliseconds, looked at between rows, so a single long row can take a slice past it.
constexpr qint64 sliceBudgetNs = 4'000'000;

} // namespace

// The bubble and the thinking row are children of the viewport and are clipped by it like the
// message rows. The Follow button is a child of the view itself, so it lies over the content and
// does not scroll.
ChatMessageListView::ChatMessageListView(ChatMessageListModel &model, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_model(model)
    , m_following(new ChatListFollowing([this] { scrollToEnd(); }, this))
    , m_streaming(new ChatStreamingBubble(viewport()))
    , m_thinking(new ChatThinkingRow(viewport()))
    , m_follow(new ChatFollowButton(this))
    , m_slices(new QTimer(this))
{
    setAccessibleName(tr("Conversation"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A click gives the list keyboard focus for scrolling; Tab does not stop on the list itself.
    setFocusPolicy(Qt::ClickFocus);
    viewport()->setAutoFillBackground(true);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, StyleKit::styleSurface());
    viewport()->setPalette(palette);
    verticalScrollBar()->setSingleStep(20);
    m_streaming->hide();
    m_thinking->hide();

    m_follow->hide();
    connect(m_follow, &ChatFollowButton::clicked, m_following, &ChatListFollowing::follow);

    m_slices->setSingleShot(true);
    // A zero interval fires once the event loop has handled what is waiting, so input and painting
    // get their turn between slices. Being single shot, the timer runs again only when
    // measureSlice or scheduleSlices starts it.
    m_slices->setInterval(0);
    connect(m_slices, &QTimer::timeout, this, &ChatMessageListView::measureSlice);

    AIChatViewModel &chat = m_model.chat();
    connect(m_streaming, &ChatStreamingBubble::stopRequested, &chat, &AIChatViewModel::stopGenerating);
    connect(m_thinking, &ChatThinkingRow::stopRequested, &chat, &AIChatViewModel::stopGenerating);

    // Only what the user does counts as scrolling by hand: the scroll bar
    // reports wheel, drag and keys as actions, never the list's own jumps.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, m_following, [this](int action) {
        if (action != QAbstractSlider::SliderNoAction)
            m_following->userScrolled();
    });
    connect(m_following, &ChatListFollowing::autoScrollEnabledChanged, this,
            &ChatMessageListView::refreshFollowButton);
    // The Follow button depends on loading as well as on auto-scroll, so it is refreshed from both
    // signals.
    connect(&chat, &AIChatViewModel::isLoadingChanged, this, [this] {
        refreshFollowButton();
        m_following->loadingChanged(m_model.chat().isLoading());
    });
    connect(&chat, &AIChatViewModel::figuresChanged, this, [this] {
        m_streaming->setTokensPerSecond(m_model.chat().tokensPerSecond());
        relayout();
    });
    // Rebinding hands the new setting to the widgets in use; pooled ones get it when placeWidgets
    // binds them again.
    connect(&chat, &AIChatViewModel::streamIntoEditorChanged, this, [this] {
        for (ChatMessageRow *row : std::as_const(m_active))
            row->bind(row->row(), m_model.rendering(m_model.indexOf(row->row().id)), m_model.chat().streamIntoEditor());
    });

    connect(&m_model, &ChatMessageListModel::rowsReset, this, [this] {
        resetSlots();
        // Another conversation shows from its end, also one of the same length.
        m_visibleMessageCount = m_model.chat().visibleMessages().size();
        m_following->messagesChanged();
    });
    // Rows also come and go without a message doing so: the streaming bubble taking the thinking
    // row's place changes the rows but not the visible messages. Comparing message counts keeps
    // m_following from hearing of those.
    auto countChange = [this] {
        const qsizetype count = m_model.chat().visibleMessages().size();
        if (count == m_visibleMessageCount)
            return;
        m_visibleMessageCount = count;
        m_following->messagesChanged();
    };
    connect(&m_model, &ChatMessageListModel::rowsInserted, this, [this, countChange](qsizetype first, qsizetype count) {
        Anchor kept = anchor();
        // With row 5 on top, two rows inserted at 3 or at 5 make it row 7, so the same message
        // stays in place. An anchor at the end has row -1 and is left as it is.
        if (kept.row >= first)
            kept.row += count;
        m_slots.insert(first, count, Slot{});
        // The estimate reads the model at the new indexes, so the model must already hold the rows
        // when it sends this signal.
        for (qsizetype i = first; i < first + count; ++i)
            m_slots[i].height = estimate(i);
        m_topsDirty = true;
        restore(kept);
        scheduleSlices();
        countChange();
    });
    connect(&m_model, &ChatMessageListModel::rowsRemoved, this, [this, countChange](qsizetype first, qsizetype count) {
        Anchor kept = anchor();
        // Of 10 rows, removing 4 to 6 turns an anchor on row 8 into row 5. An anchor on removed
        // row 5 goes to row 4, the first one after the gap. If rows 7 to 9 go, there is none
        // after, so row 6 is taken, and an emptied list gives -1, which restore ignores.
        if (kept.row >= first + count) {
            kept.row -= count;
        } else if (kept.row >= first) {
            kept.row = first < m_slots.size() - count ? first : first - 1;
            kept.offset = 0;
        }
        m_slots.remove(first, count);
        m_topsDirty = true;
        restore(kept);
        countChange();
    });
    connect(&m_model, &ChatMessageListModel::rowsChanged, this, [this](qsizetype first, qsizetype count) {
        const Anchor kept = anchor();
        for (qsizetype i = first; i < first + count; ++i)
            m_slots[i].measured = false;
        restore(kept);
        scheduleSlices();
    });
    connect(&m_model, &ChatMessageListModel::streamingTextChanged, this, [this] {
        // The bubble needs the text first, because restore may measure the streaming row by asking
        // the bubble for its height.
        m_streaming->setText(m_model.chat().streamingContent());
        const Anchor kept = anchor(false);
        // No slice is scheduled here. If the row lies outside the window, its last height counts
        // until a later placing, slice or scrollToEnd measures it.
        if (!m_model.rows().isEmpty() && m_model.rows().last().kind == RowKind::Streaming)
            m_slots.last().measured = false;
        restore(kept);
        if (!m_model.chat().streamingContent().isEmpty())
            m_following->streamingContentChanged();
    });

    // Set before the first insertion arrives, so countChange reacts only to messages that come or
    // go from now on.
    m_visibleMessageCount = chat.visibleMessages().size();
    resetSlots();
}

ChatMessageListView::~ChatMessageListView()
{
    // Rows let go of their renderings before the model may drop them.
    qDeleteAll(m_active);
    qDeleteAll(m_pool);
}

int ChatMessageListView::rowWidth() const
{
    return std::max(1, viewport()->width() - 2 * paddingX);
}

// A cheap guess that builds no rendering for a message. The thinking and streaming rows ask their
// widgets instead.
int ChatMessageListView::estimate(qsizetype index) const
{
    const ChatMessageListModel::Row &row = m_model.row(index);
    switch (row.kind) {
    case RowKind::Thinking:
        return m_thinking->heightForWidth(rowWidth());
    case RowKind::Streaming:
        return m_streaming->heightForWidth(rowWidth());
    case RowKind::User:
    case RowKind::Assistant:
        break;
    }
    static const QFontMetrics metrics(StyleKit::styleFontBody());
    const int textWidth = std::max(40, rowWidth() - 48);
    // With a viewport 400 wide, rows are 376 and text 328; at an average character width of 8 that
    // is 41 characters a line. A paragraph of 100 characters counts 1 + 100 / 41 = 3 lines, and an
    // empty one still counts 1.
    const int perLine = std::max(1, textWidth / std::max(1, metrics.averageCharWidth()));
    int lines = 0;
    const QStringView shown = QStringView(row.content).first(std::min(row.content.size(), AIPanelRules::shownAnswerCharacters));
    for (const QStringView line : shown.tokenize(u'\n'))
        lines += 1 + int(line.size() / perLine);
    int height = std::max(1, lines) * metrics.lineSpacing() + 24;
    // The extra parts of an answer add up: with a model name, figures and actions it gets 22 + 20
    // + 32 = 74 more.
    if (row.kind == RowKind::Assistant) {
        height += row.modelName ? 22 : 0;
        height += row.tokensPerSecond || row.timeToFirstToken ? 20 : 0;
        height += row.showsActions ? 32 : 0;
    }
    return height;
}

// Sets the exact height at the current row width. For a message this needs its rendering, which
// may be built here for the first time, hence the slices. The tops are marked dirty only if the
// height really differs, and placeWidgets relies on that to see whether rows moved.
void ChatMessageListView::measure(qsizetype index)
{
    Slot &slot = m_slots[index];
    const ChatMessageListModel::Row &row = m_model.row(index);
    int height = 0;
    switch (row.kind) {
    case RowKind::Thinking:
        height = m_thinking->heightForWidth(rowWidth());
        break;
    case RowKind::Streaming:
        height = m_streaming->heightForWidth(rowWidth());
        break;
    case RowKind::User:
    case RowKind::Assistant:
        height = ChatMessageRow::geometry(row, *m_model.rendering(index), rowWidth()).height;
        break;
    }
    slot.measured = true;
    if (slot.height != height) {
        slot.height = height;
        m_topsDirty = true;
    }
}

qsizetype ChatMessageListView::measuredCount() const
{
    return std::count_if(m_slots.cbegin(), m_slots.cend(), [](const Slot &slot) { return slot.measured; });
}

// Runs only when something has changed, so callers may ask freely. With no inset, heights of 40
// and 60 give tops of 8 and 60, and a third row would start at 132.
void ChatMessageListView::recomputeTops()
{
    if (!m_topsDirty && m_tops.size() == m_slots.size())
        return;
    m_tops.resize(m_slots.size());
    int y = paddingY + m_topInset;
    for (qsizetype i = 0; i < m_slots.size(); ++i) {
        m_tops[i] = y;
        y += m_slots[i].height + spacing;
    }
    m_topsDirty = false;
}

int ChatMessageListView::rowTop(qsizetype index)
{
    recomputeTops();
    return m_tops.at(index);
}

int ChatMessageListView::contentHeight()
{
    recomputeTops();
    const int rows = m_slots.isEmpty() ? paddingY + m_topInset : m_tops.last() + m_slots.last().height + spacing;
    // One row of height 100 without an inset makes 8 + 100 + 12 + 1 + 8 = 129.
    return rows + endAnchor + paddingY;
}

qsizetype ChatMessageListView::rowAt(int y)
{
    recomputeTops();
    if (m_tops.isEmpty())
        return -1;
    // Finds the first top beyond y and steps back one. With tops 8, 60 and 132, y = 70 gives row
    // 1, y = 55 in the gap gives row 0, and y = 3 above the first row also gives 0. Anything past
    // the end gives the last row.
    const auto it = std::upper_bound(m_tops.cbegin(), m_tops.cend(), y);
    return std::max<qsizetype>(0, (it - m_tops.cbegin()) - 1);
}

// Also true when the content fits the viewport, as the maximum is then 0.
bool ChatMessageListView::isAtEnd() const
{
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

ChatMessageListView::Anchor ChatMessageListView::anchor(bool endWhileFollowing)
{
    Anchor kept;
    if (endWhileFollowing && m_following->autoScrollEnabled() && isAtEnd()) {
        kept.end = true;
        return kept;
    }
    const int value = verticalScrollBar()->value();
    kept.row = rowAt(value);
    // Can be negative: scrolled to 0 with the first top at 8, the offset is -8, and restore gets
    // back to 0.
    if (kept.row >= 0)
        kept.offset = value - m_tops.at(kept.row);
    return kept;
}

void ChatMessageListView::restore(const Anchor &kept)
{
    // Setting the range or the value can call scrollContentsBy, which would place widgets around a
    // half-restored position. The flag holds that off until the placing below.
    m_placing = true;
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, contentHeight() - viewport()->height()));
    if (kept.end)
        bar->setValue(bar->maximum());
    else if (kept.row >= 0 && kept.row < m_slots.size())
        bar->setValue(rowTop(kept.row) + kept.offset);
    m_placing = false;
    placeWidgets(kept);
}

void ChatMessageListView::relayout()
{
    restore(anchor());
}

void ChatMessageListView::placeWidgets(const Anchor &kept)
{
    // Rows in the window (a screen above and below the visible part) are
    // measured exactly before they get a widget; measuring may move the rows,
    // so the window is found again until it holds still.
    const int screen = viewport()->height();
    // An empty range to begin with. With no passes it stays empty, so the active widgets return to
    // the pool and both bubbles are hidden.
    qsizetype first = 0;
    qsizetype last = -1;
    // Hidden, the list has no width worth measuring at yet.
    const int passes = isVisible() ? 4 : 0;
    for (int pass = 0; pass < passes; ++pass) {
        const int value = verticalScrollBar()->value();
        // With a screen of 600 scrolled to 1000, the window runs from 400 to 2200, the visible
        // part being 1000 to 1600.
        first = rowAt(std::max(0, value - screen));
        last = rowAt(value + 2 * screen);
        bool changed = false;
        for (qsizetype i = first; i >= 0 && i <= last; ++i) {
            if (!m_slots[i].measured) {
                measure(i);
                // rowAt has just cleared the dirty flag, so if it is set here, a measured height
                // differed from the one the window was found with.
                changed = changed || m_topsDirty;
            }
        }
        if (!changed)
            break;
        // The same positioning as in restore, done in place because restore would call back into
        // this method.
        m_placing = true;
        QScrollBar *bar = verticalScrollBar();
        bar->setRange(0, std::max(0, contentHeight() - screen));
        if (kept.end)
            bar->setValue(bar->maximum());
        else if (kept.row >= 0)
            bar->setValue(rowTop(kept.row) + kept.offset);
        m_placing = false;
    }

    recomputeTops();
    // Read again, since the passes may have moved the bar. Widgets sit in viewport coordinates: a
    // top of 1040 scrolled to 1000 lands at y = 40.
    const int value = verticalScrollBar()->value();
    const int width = rowWidth();
    const bool intoEditor = m_model.chat().streamIntoEditor();
    QHash<QUuid, ChatMessageRow *> previous;
    // Rows that stay in the window take their own widget back by message id; what remains in
    // previous has scrolled out or been removed.
    previous.swap(m_active);
    bool streamingShown = false;
    bool thinkingShown = false;
    for (qsizetype i = first; i >= 0 && i <= last; ++i) {
        const ChatMessageListModel::Row &row = m_model.row(i);
        const QRect rect(paddingX, m_tops[i] - value, width, m_slots[i].height);
        if (row.kind == RowKind::Streaming) {
            m_streaming->setGeometry(rect);
            streamingShown = true;
            continue;
        }
        if (row.kind == RowKind::Thinking) {
            m_thinking->setGeometry(rect);
            thinkingShown = true;
            continue;
        }
        ChatMessageRow *widget = previous.take(row.id);
        if (!widget)
            widget = takeRowWidget();
        widget->setGeometry(rect);
        widget->bind(row, m_model.rendering(i), intoEditor);
        widget->show();
        m_active.insert(row.id, widget);
    }
    // Leftovers join the pool only now, because during the loop a later row could still claim its
    // own widget.
    for (ChatMessageRow *widget : std::as_const(previous)) {
        widget->hide();
        m_pool << widget;
    }
    ChatMessageRow *actionsRow = nullptr;
    for (ChatMessageRow *widget : std::as_const(m_active)) {
        if (widget->row().showsActions)
            actionsRow = widget;
    }
    // Compares widgets, not messages: if the same widget now shows another answer, its buttons are
    // the same and the Tab order still holds.
    if (actionsRow != m_actionsRow) {
        m_actionsRow = actionsRow;
        Q_EMIT tabStopsChanged();
    }
    m_streaming->setVisible(streamingShown);
    m_thinking->setVisible(thinkingShown);
    if (streamingShown) {
        AIChatViewModel &chat = m_model.chat();
        m_streaming->setModelName(m_model.streamingModelName());
        m_streaming->setTokensPerSecond(chat.tokensPerSecond());
    }
}

// The insert and copy buttons are included only while the row with the actions has a widget.
// Scrolled far enough away they drop out, and tabStopsChanged announces it.
QList<QWidget *> ChatMessageListView::tabStops() const
{
    QList<QWidget *> stops{m_thinking->stopButton(), m_streaming->stopButton(), m_follow};
    if (m_actionsRow)
        stops << m_actionsRow->insertButton() << m_actionsRow->copyButton();
    return stops;
}

// Signals are connected once, at creation, and stay connected through the pool. That works because
// the handlers hold on to no row: the content to copy comes with the signal.
ChatMessageRow *ChatMessageListView::takeRowWidget()
{
    if (!m_pool.isEmpty())
        return m_pool.takeLast();
    auto *row = new ChatMessageRow(viewport());
    connect(row, &ChatMessageRow::linkActivated, this, &ChatMessageListView::linkActivated);
    connect(row, &ChatMessageRow::insertRequested, this,
            [this] { ChatAnswerActions::insertIntoEditor(m_model.chat()); });
    connect(row, &ChatMessageRow::copyRequested, this, [this](const QString &content) {
        ChatAnswerActions::copyResponse(m_model.chat(), content, *QApplication::clipboard());
    });
    return row;
}

void ChatMessageListView::setTopInset(int inset)
{
    if (inset == m_topInset)
        return;
    const Anchor kept = anchor();
    m_topInset = inset;
    // The inset is part of every row's top, so they are all worked out again.
    m_topsDirty = true;
    restore(kept);
}

void ChatMessageListView::scrollToEnd()
{
    // The last screen is measured first, so the end is the true end.
    const int screen = viewport()->height();
    // Two screens match what placeWidgets fills at the end: the visible part and the one above it.
    // While hidden, the count starts at its limit and nothing is measured.
    int filled = isVisible() ? 0 : 2 * screen;
    for (qsizetype i = m_slots.size() - 1; i >= 0 && filled < 2 * screen; --i) {
        if (!m_slots[i].measured)
            measure(i);
        filled += m_slots[i].height + spacing;
    }
    Anchor end;
    end.end = true;
    restore(end);
}

// Has no time budget and runs while hidden too, so it can take as long as building every missing
// rendering.
void ChatMessageListView::measureAll()
{
    const Anchor kept = anchor();
    for (qsizetype i = 0; i < m_slots.size(); ++i) {
        if (!m_slots[i].measured)
            measure(i);
    }
    restore(kept);
}

void ChatMessageListView::measureSlice()
{
    // The timer is not started again here; showEvent schedules the next slice.
    if (!isVisible())
        return; // measured when shown, at the width it is shown at
    QElapsedTimer clock;
    clock.start();
    const Anchor kept = anchor();
    // From the end backwards: the reader is most likely near the end.
    bool left = false;
    for (qsizetype i = m_slots.size() - 1; i >= 0; --i) {
        if (m_slots[i].measured)
            continue;
        if (clock.nsecsElapsed() >= sliceBudgetNs) {
            left = true;
            break;
        }
        measure(i);
    }
    // Once for the whole slice, so the tops are summed and the widgets placed a single time
    // however many rows were measured.
    restore(kept);
    Q_EMIT sliceMeasured();
    if (left)
        m_slices->start();
}

void ChatMessageListView::scheduleSlices()
{
    // One pending slice is enough, as it looks for unmeasured rows itself, whichever change asked
    // for it.
    if (!m_slices->isActive())
        m_slices->start();
}

void ChatMessageListView::resetSlots()
{
    for (ChatMessageRow *widget : std::as_const(m_active)) {
        widget->hide();
        m_pool << widget;
    }
    m_active.clear();
    m_slots = QList<Slot>(m_model.rowCount());
    for (qsizetype i = 0; i < m_slots.size(); ++i)
        m_slots[i].height = estimate(i);
    m_topsDirty = true;
    if (m_model.chat().isLoading())
        m_streaming->setText(m_model.chat().streamingContent());
    // An empty anchor, as the old top row means nothing among the new rows. The scroll value is
    // merely clamped to the new range.
    restore(Anchor{});
    scheduleSlices();
}

void ChatMessageListView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The range still dates from before the resize, so a list that was following at its end is
    // recognised as such and kept there.
    const Anchor kept = anchor();
    // Heights depend on the width alone; a change of height only moves the range and the window.
    // m_width starts at -1, so the first resize gets through.
    if (viewport()->width() != m_width) {
        m_width = viewport()->width();
        // The old heights stand in until measured again; the rows on screen
        // are measured first, by the placing below.
        for (Slot &slot : m_slots)
            slot.measured = false;
        scheduleSlices();
    }
    restore(kept);
    placeFollowButton();
}

// The base version is not called: widgets get new geometry instead of having the viewport's pixels
// shifted. Anchoring the top row keeps it still while rows newly in the window are measured.
void ChatMessageListView::scrollContentsBy(int, int)
{
    if (!m_placing)
        placeWidgets(anchor());
}

void ChatMessageListView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    // While hidden no row had a widget, so rows are placed and measured before m_following learns
    // that the list appeared and may scroll it.
    relayout();
    scheduleSlices();
    m_following->appeared(m_visibleMessageCount > 0);
}

void ChatMessageListView::hideEvent(QHideEvent *event)
{
    QAbstractScrollArea::hideEvent(event);
    m_following->disappeared();
}

void ChatMessageListView::refreshFollowButton()
{
    const bool shown = !m_following->autoScrollEnabled() && m_model.chat().isLoading();
    // Two signals lead here, and without this check a repeated one would start the animation over.
    if (shown == m_followShown)
        return;
    m_followShown = shown;
    // Puts the button at its resting place even if an animation had it elsewhere, since its
    // position is read next as the end of the slide.
    placeFollowButton();
    // It slides in from the bottom edge while fading in, and leaves the same
    // way reversed.
    const QPoint rest = m_follow->pos();
    const QPoint below(rest.x(), height());
    // A hide still running would otherwise finish later and hide a button that has just been shown
    // again. After a normal end the pointer is already null and this does nothing.
    delete m_followAnimation;
    auto *motion = new QParallelAnimationGroup(m_follow);
    for (const auto &[property, from, to] : {std::tuple{QByteArray("pos"), QVariant(below), QVariant(rest)},
                                             std::tuple{QByteArray("opacity"), QVariant(0.0), QVariant(1.0)}}) {
        auto *step = new QPropertyAnimation(m_follow, property, motion);
        step->setDuration(150);
        step->setEasingCurve(QEasingCurve::OutCubic);
        step->setStartValue(shown ? from : to);
        step->setEndValue(shown ? to : from);
        motion->addAnimation(step);
    }
    if (shown) {
        // Moved down and made transparent before show, so it does not flash at its resting place
        // for a frame.
        m_follow->move(below);
        m_follow->setOpacity(0);
        m_follow->show();
        m_follow->raise();
    } else {
        // Hidden only after the slide out, then moved back from below the edge to its resting
        // place.
        connect(motion, &QAbstractAnimation::finished, m_follow, [this] {
            m_follow->hide();
            placeFollowButton();
        });
    }
    m_followAnimation = motion;
    motion->start(QAbstractAnimation::DeleteWhenStopped);
}

void ChatMessageListView::placeFollowButton()
{
    // Sized first, as both coordinates depend on the size: in a view 400 wide, a button 120 wide
    // goes to x = 140.
    m_follow->adjustSize();
    // The capsule stands 8 points over the bottom edge; the widget holds its
    // shadow around it.
    m_follow->move((width() - m_follow->width()) / 2, height() - 4 - m_follow->height());
}
