/*
 * Exercises the chat's message list from its plain rules up to a shown window. Messages, the
 * loading flag and streamed text become rows; the model renders each row's document on need, and
 * the view measures and places the rows. The rules for following the end of the list and for
 * choosing insert and copy texts run without a view. Tests that need a chat build the ChatFixture
 * first, then the chat, the model and the view, since each is constructed on the one before.
 */
#include "ai/panel/ChatAnswerActions.h"
#include "ai/panel/ChatListFollowing.h"
#include "ai/panel/ChatMessageListModel.h"
#include "ai/panel/ChatMessageListView.h"
#include "ai/panel/ChatMessageRow.h"

#include "ChatFixture.h"
#include "TestSupport.h"

#include <QLocale>
#include <QScrollBar>
#include <QTest>
#include <QSignalSpy>
#include <QTextDocument>

#include <gtest/gtest.h>

using Kind = ChatMessageListModel::RowKind;

namespace {

// Leaving out the model gives a message with no model name at all, which the list treats
// differently from an empty name.
ChatMessage message(ChatRole role, const QString &content, std::optional<QString> model = std::nullopt)
{
    ChatMessage m;
    m.role = role;
    m.content = content;
    m.modelName = std::move(model);
    return m;
}

// Holds just the parts of a row that the table below compares. The defaulted equality lets
// EXPECT_EQ compare whole lists, so a wrong count or order fails as well as a wrong kind.
struct Shown
{
    Kind kind;
    bool actions = false;
    bool operator==(const Shown &) const = default;
};

QList<Shown> shown(const QList<ChatMessageListModel::Row> &rows)
{
    QList<Shown> result;
    for (const auto &row : rows)
        result << Shown{row.kind, row.showsActions};
    return result;
}

} // namespace

TEST(ChatMessageListTest, RowsByMessagesLoadingAndStreamedText)
{
    const ChatMessage sys = message(ChatRole::System, QStringLiteral("context"));
    const ChatMessage q1 = message(ChatRole::User, QStringLiteral("Hi"));
    const ChatMessage a1 = message(ChatRole::Assistant, QStringLiteral("Hello"), QStringLiteral("m"));
    const ChatMessage q2 = message(ChatRole::User, QStringLiteral("More"));
    const ChatMessage empty = message(ChatRole::Assistant, QString(), QStringLiteral("m"));
    const ChatMessage a2 = message(ChatRole::Assistant, QStringLiteral("Done"), QStringLiteral("m"));
    // Both answer values have the same kind and differ only in the actions flag, so the table
    // tells an older answer from the one that carries the buttons.
    const Shown user{Kind::User}, answer{Kind::Assistant}, latest{Kind::Assistant, true};
    struct Case { QList<ChatMessage> messages; bool loading; QString streamed; QList<Shown> rows; };
    // The system message gives no row, so three messages make two rows. While loading, {q1, a1,
    // q2, empty} still makes four rows, because the last answer gives up its place; {q1} has no
    // answer to replace, so the thinking row is added as a second one. When idle, a1 keeps its
    // actions after a new question, but an empty answer after that question takes them away
    // without getting any itself.
    const Case cases[] = {
        {{}, false, {}, {}},
        {{}, true, {}, {{Kind::Thinking}}},
        {{sys, q1, a1}, false, {}, {user, latest}},
        // While loading, the latest answer is left out for the thinking row
        // or the bubble; no answer shows actions.
        {{q1, a1, q2, empty}, true, {}, {user, answer, user, {Kind::Thinking}}},
        {{q1, a1, q2, empty}, true, QStringLiteral("Do"), {user, answer, user, {Kind::Streaming}}},
        {{q1, a1, q2, a2}, true, QStringLiteral("Done"), {user, answer, user, {Kind::Streaming}}},
        // Idle: only the latest answer, and only with text, has actions.
        {{q1, a1, q2, empty}, false, {}, {user, answer, user, answer}},
        {{q1, a1, q2, a2}, false, {}, {user, answer, user, latest}},
        {{q1, a1, q2}, false, {}, {user, latest, user}},
        {{q1}, true, {}, {user, {Kind::Thinking}}},
    };
    for (const Case &c : cases) {
        // The rows are computed from the three arguments alone, so no chat, store or event loop is
        // needed here.
        const auto rows = ChatMessageListModel::rowsFor(c.messages, c.loading, c.streamed);
        EXPECT_EQ(shown(rows), c.rows) << c.messages.size() << " loading " << c.loading << " "
                                       << c.streamed.toStdString();
    }
}

TEST(ChatMessageListTest, ModelLabelAndStatistics)
{
    QTextDocument text(QStringLiteral("Answer"));
    ChatMessageListModel::Row row;
    row.kind = Kind::Assistant;
    EXPECT_TRUE(ChatMessageRow::geometry(row, text, 300).label.isNull()); // no name: no label row
    // Assigning a null string still fills the optional: there is now a name, and it is empty.
    row.modelName = QString();
    const auto named = ChatMessageRow::geometry(row, text, 300);
    EXPECT_FALSE(named.label.isNull()); // an empty name still shows the row
    EXPECT_GT(named.bubble.top(), named.label.bottom());
    EXPECT_TRUE(named.stats.isNull());
    EXPECT_TRUE(named.actions.isNull());

    // Figures read the same whatever the language.
    const QLocale before;
    // German writes a decimal comma, so a figure formatted with the default locale would come out
    // as "12,3" and fail below.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Speed is shown with one decimal and time with two: 12.345 becomes 12.3 and 0.456 becomes
    // 0.46.
    row.tokensPerSecond = 12.345;
    row.timeToFirstToken = 0.456;
    EXPECT_EQ(ChatMessageRow::statistics(row), (QStringList{QStringLiteral("12.3 tok/s"), QStringLiteral("0.46s")}));
    // A missing figure is left out of the list altogether, with no empty entry in its place.
    row.tokensPerSecond.reset();
    EXPECT_EQ(ChatMessageRow::statistics(row), QStringList{QStringLiteral("0.46s")});
    // The default locale belongs to the whole process, so it has to be put back before other tests
    // run.
    QLocale::setDefault(before);
    row.showsActions = true;
    const auto full = ChatMessageRow::geometry(row, text, 300);
    EXPECT_GT(full.actions.top(), full.stats.bottom());
    // The bottom edge names the last pixel inside the rectangle, so the height is one more:
    // actions ending at 99 make a row 100 high.
    EXPECT_EQ(full.height, full.actions.bottom() + 1);
}

TEST(ChatMessageListTest, StoreChangesApplyOnlyTheDifferenceAndStreamingRendersNothingAgain)
{
    ChatFixture f;
    f.store.setValue(QStringLiteral("vesk.llmModelName"), QStringLiteral("tiny"));
    auto chat = f.chat();
    const QUuid conversation = *chat->windowConversationID();
    for (int i = 0; i < 3; ++i) {
        f.conversations.appendMessage(message(ChatRole::User, QStringLiteral("Question %1").arg(i)), conversation);
        f.conversations.appendMessage(message(ChatRole::Assistant, QStringLiteral("**Answer** %1").arg(i),
                                              QStringLiteral("tiny")),
                                      conversation);
    }
    ChatMessageListModel model(*chat, f.store);
    ASSERT_EQ(model.rowCount(), 6);
    // Documents are built when asked for, so each row is asked once here to bring the counter to a
    // known six.
    for (qsizetype i = 0; i < model.rowCount(); ++i)
        ASSERT_TRUE(model.rendering(i));
    EXPECT_EQ(model.renderingsBuilt(), 6);
    EXPECT_EQ(model.rendering(1)->toPlainText(), QStringLiteral("Answer 0")); // Markdown

    // The spies start after the first six rows exist, so they record only what sending and
    // streaming cause.
    QSignalSpy inserted(&model, &ChatMessageListModel::rowsInserted);
    QSignalSpy removed(&model, &ChatMessageListModel::rowsRemoved);
    QSignalSpy changed(&model, &ChatMessageListModel::rowsChanged);
    QSignalSpy reset(&model, &ChatMessageListModel::rowsReset);
    chat->setInputText(QStringLiteral("Go on"));
    chat->sendMessage();
    ASSERT_TRUE(chat->isLoading());
    ASSERT_EQ(model.rows().last().kind, Kind::Thinking);
    // Row 5 is the answer to the third question. It loses its actions as soon as a new reply is
    // loading.
    EXPECT_FALSE(model.row(5).showsActions);
    // The fixture's clock moves on by 0.2 for each chunk, 8 in all, so the chunks arrive at
    // different times without the test really waiting.
    for (int i = 0; i < 40; ++i) {
        f.now += 0.2;
        Q_EMIT f.lastReply().chunk(QStringLiteral("word%1 ").arg(i));
    }
    EXPECT_EQ(model.rows().last().kind, Kind::Streaming);
    EXPECT_EQ(reset.count(), 0);
    // The last row is the streaming one and is left out. The others are six old messages and the
    // new question, so the counter may rise only from 6 to 7.
    for (qsizetype i = 0; i < model.rowCount() - 1; ++i)
        model.rendering(i);
    // The question was new; no finished answer was rendered again.
    EXPECT_EQ(model.renderingsBuilt(), 7);

    Q_EMIT f.lastReply().finished();
    ASSERT_FALSE(chat->isLoading());
    // Six old rows, the question and the answer: the finished answer takes the place of the
    // streaming row, so the count doesn't grow at the end.
    ASSERT_EQ(model.rowCount(), 8);
    EXPECT_EQ(model.row(7).kind, Kind::Assistant);
    EXPECT_TRUE(model.row(7).showsActions);
    EXPECT_FALSE(model.row(5).showsActions);
    for (qsizetype i = 0; i < model.rowCount(); ++i)
        model.rendering(i);
    EXPECT_EQ(model.renderingsBuilt(), 8); // only the new answer; losing its actions renders nothing
    EXPECT_EQ(reset.count(), 0);

    // The render setting renders again, on need; another conversation resets.
    f.store.setValue(ChatMessageListModel::renderMarkdownKey, false);
    // Asterisks in the text show that the document was built again as raw text, with no wait
    // between the setting and the request.
    EXPECT_EQ(model.rendering(1)->toPlainText(), QStringLiteral("**Answer** 0"));
    chat->newConversation();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 0);
}

// The row at the top of the viewport acts as an anchor. Whatever happens to the heights above it,
// its widget must keep the same y, both right after a change and once all rows have been measured
// again.
TEST(ChatMessageListTest, TheTopRowStaysPutAsRowsChangeHeight)
{
    ChatFixture f;
    auto chat = f.chat();
    for (int i = 0; i < 30; ++i) {
        f.conversations.appendMessage(message(ChatRole::User, QStringLiteral("Question %1").arg(i)),
                                      *chat->windowConversationID());
        // A list and a code block make the rendered answer differ in height from its raw text, so
        // switching Markdown off really moves the rows.
        f.conversations.appendMessage(
            message(ChatRole::Assistant, QStringLiteral("**Answer** %1\n\n- one\n- two\n\n```\ncode\n```").arg(i)),
            *chat->windowConversationID());
    }
    ChatMessageListModel model(*chat, f.store);
    ChatMessageListView view(model);
    view.resize(360, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Shown, the list first jumps to its end.
    ASSERT_TRUE(waitUntil([&] { return view.following().hasInitiallyScrolledToBottom() && view.isAtEnd(); }));
    // Rows 0 to 59 alternate question and answer, so row 31 is the answer of pair 15, with plenty
    // of rows on both sides. Widgets are found by this id, not by index.
    const QUuid id = model.row(31).id;
    // Scrolling five pixels past the row's top puts its widget at y = -5. This has to come after
    // the first jump to the end, which would otherwise move the list away again.
    view.verticalScrollBar()->setValue(view.rowTop(31) + 5);
    ASSERT_TRUE(view.rowWidget(id));
    EXPECT_EQ(view.rowWidget(id)->y(), -5);

    // Every row changes height (raw text); the rows above are measured later.
    f.store.setValue(ChatMessageListModel::renderMarkdownKey, false);
    // Checked before the event loop runs again, so the position must hold at once and not only
    // after later measuring.
    EXPECT_EQ(view.rowWidget(id)->y(), -5);
    // Measuring the rows above changes where row 31 begins, so the scroll position has to move by
    // the same amount each time.
    ASSERT_TRUE(waitUntil([&] { return view.measuredCount() == model.rowCount(); }));
    EXPECT_EQ(view.rowWidget(id)->y(), -5);

    // A narrower list measures the rows on screen at once, the rest later.
    view.resize(280, 400);
    EXPECT_LT(view.measuredCount(), model.rowCount());
    EXPECT_EQ(view.rowWidget(id)->y(), -5);
    // The width follows the viewport, not the whole view, so a scroll bar that takes up room is
    // already allowed for.
    EXPECT_EQ(view.rowWidget(id)->width(), view.viewport()->width() - 24);
    ASSERT_TRUE(waitUntil([&] { return view.measuredCount() == model.rowCount(); }));
    EXPECT_EQ(view.rowWidget(id)->y(), -5);
}

// The callback merely counts scrolls, which lets the rules be tested without any list.
TEST(ChatMessageListTest, FollowingRules)
{
    QObject list;
    int scrolls = 0;
    ChatListFollowing following([&] { ++scrolls; }, &list);
    // A streaming delay no run reaches: what waits for it stays waiting.
    following.setDelays({20, 600000});

    // The first appearance with messages jumps once, later ones never.
    following.appeared(true);
    following.appeared(true);
    // The first jump isn't expected at once, so it is awaited; the second call to appeared must
    // not add another.
    ASSERT_TRUE(waitUntil([&] { return scrolls == 1; }));
    EXPECT_TRUE(following.hasInitiallyScrolledToBottom());

    // Streamed text is followed at once, in its own turn; a burst within the
    // delay after that waits for one more scroll at its end.
    scrolls = 0;
    following.streamingContentChanged();
    EXPECT_EQ(scrolls, 1);
    EXPECT_FALSE(following.hasPendingStreamingScroll());
    // Five changes inside the long delay add no scroll of their own. They share one pending
    // scroll.
    for (int i = 0; i < 5; ++i)
        following.streamingContentChanged();
    EXPECT_EQ(scrolls, 1);
    EXPECT_TRUE(following.hasPendingStreamingScroll());

    // The user scrolls: nothing follows the stream, not even a follow that
    // was waiting.
    QSignalSpy changes(&following, &ChatListFollowing::autoScrollEnabledChanged);
    following.streamingContentChanged();
    following.userScrolled();
    EXPECT_FALSE(following.hasPendingStreamingScroll());
    EXPECT_FALSE(following.autoScrollEnabled());
    following.streamingContentChanged();
    EXPECT_FALSE(following.hasPendingStreamingScroll());

    // Each of these resumes following and jumps at once.
    const std::function<void()> resumes[] = {
        [&] { following.messagesChanged(); },
        [&] { following.loadingChanged(true); },
        [&] { following.loadingChanged(false); },
        [&] { following.follow(); },
    };
    for (const auto &resume : resumes) {
        // Following is switched off before each round, so each resume has something to switch back
        // on.
        following.userScrolled();
        scrolls = 0;
        resume();
        EXPECT_TRUE(following.autoScrollEnabled());
        EXPECT_EQ(scrolls, 1);
    }
    // The signal comes only on a real change. The first userScrolled gives one; the first round
    // finds following already off and adds one for resuming; the other three rounds add two each:
    // 1 + 1 + 6 = 8.
    EXPECT_EQ(changes.count(), 8);

    // The end of a reply, or the list leaving, cancels a pending follow.
    following.streamingContentChanged();
    following.loadingChanged(false);
    EXPECT_FALSE(following.hasPendingStreamingScroll());
    following.streamingContentChanged();
    following.disappeared();
    EXPECT_FALSE(following.hasPendingStreamingScroll());
}

TEST(ChatMessageListTest, InsertAndCopyTexts)
{
    using namespace ChatAnswerActions;
    const QString a = QStringLiteral("last response"), b = QStringLiteral("last answer");
    struct Case { std::optional<QString> response; std::optional<QString> answer; std::optional<QString> inserted; };
    // The response wins whenever it is set, even if it is empty: an empty response with a good
    // answer inserts nothing and doesn't fall back. Only an unset response lets the answer
    // through, and an empty answer gives nothing either.
    const Case cases[] = {
        {a, b, a},
        {std::nullopt, b, b},
        {std::nullopt, std::nullopt, std::nullopt},
        {QString(), b, std::nullopt},
        {std::nullopt, QString(), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(insertionText(c.response, c.answer), c.inserted);
    EXPECT_EQ(copyText(a, QStringLiteral("own")), a);
    EXPECT_EQ(copyText(std::nullopt, QStringLiteral("own")), QStringLiteral("own"));

    // Without an editor nothing is inserted.
    ChatFixture f;
    auto chat = f.chat();
    f.conversations.appendMessage(message(ChatRole::Assistant, b), *chat->windowConversationID());
    // The conversation does hold an answer with text, so the refusal can't come from having
    // nothing to insert.
    EXPECT_FALSE(insertIntoEditor(*chat));
}
