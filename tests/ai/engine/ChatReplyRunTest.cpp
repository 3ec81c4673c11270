#include "ai/engine/ChatReplyRun.h"

#include "ChatFixture.h"
#include "ChatTestRecords.h"
#include "QStringPrinter.h"
#include "TestSupport.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/MarkdownEditorView.h"
#include "window/EditorChatLink.h"

#include <gtest/gtest.h>

namespace {

// One conversation with an empty answer, and a run writing into it.
struct RunFixture : ChatFixture {
    QUuid conversationID = conversations.createConversation().id;
    ChatMessage answer = chatMessage(ChatRole::Assistant, QString());
    QList<QString> shown;
    QList<ChatReplyRun::Outcome> outcomes;
    LLMReply *reply = new LLMReply(StreamFormat::openAICompatible);

    RunFixture() { conversations.appendMessage(answer, conversationID); }

    std::unique_ptr<ChatReplyRun> run(MarkdownEditorCoordinator *editor = nullptr)
    {
        auto r = std::make_unique<ChatReplyRun>(conversations, conversationID, answer.id, EditorChatLink::of(editor),
                                                [this] { return now; });
        QObject::connect(r.get(), &ChatReplyRun::shownTextChanged, [this](const QString &t) { shown << t; });
        QObject::connect(r.get(), &ChatReplyRun::ended, [this](const ChatReplyRun::Outcome &o) { outcomes << o; });
        r->start(reply);
        return r;
    }
    ChatMessage stored() const
    {
        for (const ChatMessage &m : conversations.messages(conversationID))
            if (m.id == answer.id)
                return m;
        return {};
    }
    void chunk(const QString &text, double at)
    {
        now = at;
        Q_EMIT reply->chunk(text);
    }
};

} // namespace

TEST(ChatReplyRunTest, TokensAndRefreshIntervals)
{
    EXPECT_EQ(ChatReplyRun::tokensOf(QStringLiteral("abc")) + ChatReplyRun::tokensOf(QStringLiteral("abcde"))
                  + ChatReplyRun::tokensOf(QStringLiteral("abcd")),
              3);
    EXPECT_EQ(ChatReplyRun::tokensOf(QStringLiteral("0123456789")), 2);
    EXPECT_EQ(ChatReplyRun::tokensOf(QString()), 1);
    EXPECT_DOUBLE_EQ(ChatReplyRun::refreshInterval(1999), 0.1);
    EXPECT_DOUBLE_EQ(ChatReplyRun::refreshInterval(2000), 0.25);
    EXPECT_DOUBLE_EQ(ChatReplyRun::refreshInterval(4999), 0.25);
    EXPECT_DOUBLE_EQ(ChatReplyRun::refreshInterval(5000), 0.5);
}

TEST(ChatReplyRunTest, ThrottlesTheChatAndEndsWithFiguresInItsOwnMessage)
{
    RunFixture f;
    auto run = f.run();
    f.chunk(QStringLiteral("Hel"), 100.0625); // before 0.1 s: not shown yet
    EXPECT_TRUE(f.shown.isEmpty());
    f.chunk(QStringLiteral("lo"), 100.125);
    EXPECT_EQ(f.shown, QStringList{QStringLiteral("Hello")});
    EXPECT_EQ(f.stored().content, QStringLiteral("Hello"));
    f.chunk(QStringLiteral(" world"), 100.1875); // 0.0625 s since the last refresh
    EXPECT_EQ(f.shown.size(), 1);
    f.chunk(QStringLiteral(" and then a few more"), 101.0);

    // Another message appended after the answer (a second window on the same
    // conversation): the run still writes into its own.
    f.conversations.appendMessage(chatMessage(ChatRole::User, QStringLiteral("other")), f.conversationID);
    f.now = 102.0;
    Q_EMIT f.reply->finished();
    ASSERT_EQ(f.outcomes.size(), 1);
    EXPECT_EQ(f.stored().content, QStringLiteral("Hello world and then a few more"));
    EXPECT_EQ(f.conversations.messages(f.conversationID).last().content, QStringLiteral("other"));
    EXPECT_EQ(f.outcomes[0].lastResponse, QStringLiteral("Hello world and then a few more"));
    // 8 tokens (1 + 1 + 1 + 5) over 2 s; the first token 0.0625 s after the start.
    EXPECT_DOUBLE_EQ(*f.outcomes[0].tokensPerSecond, 4.0);
    EXPECT_DOUBLE_EQ(*f.stored().tokensPerSecond, 4.0);
    EXPECT_DOUBLE_EQ(*f.stored().timeToFirstToken, 0.0625);
    EXPECT_FALSE(run->isRunning());
}

// A rate says something only of text that came over a while, and of more
// than a word or two; an answer that arrived in one burst shows none.
TEST(ChatReplyRunTest, ARateIsGivenOnlyOverAnIntervalThatMeansSomething)
{
    struct Row {
        const char *what;
        int tokens;
        double elapsed;
        double streamed;
        std::optional<double> rate;
    };
    const Row rows[] = {
        {"a steady answer", 100, 5.0, 4.0, 20.0},
        {"just long enough, just enough tokens", 8, 2.0, 0.25, 4.0},
        {"a burst of half a million tokens", 524288, 0.07, 0.05, std::nullopt},
        {"a long wait, then everything at once", 5000, 6.0, 0.1, std::nullopt},
        {"a few words over seconds", 7, 3.0, 2.5, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ChatReplyRun::rate(row.tokens, row.elapsed, row.streamed), row.rate);
    }

    RunFixture f; // the whole answer in one turn: no rate is stored
    auto run = f.run();
    f.chunk(QString(4000, QLatin1Char('x')), 100.5);
    f.now = 100.5001;
    Q_EMIT f.reply->finished();
    ASSERT_EQ(f.outcomes.size(), 1);
    EXPECT_FALSE(f.outcomes[0].tokensPerSecond);
    EXPECT_FALSE(f.stored().tokensPerSecond);
    EXPECT_DOUBLE_EQ(*f.stored().timeToFirstToken, 0.5);
}

TEST(ChatReplyRunTest, LongAnswersRefreshLessOften)
{
    RunFixture f;
    auto run = f.run();
    const QString piece(500, QLatin1Char('x'));
    double t = 100.0;
    for (int i = 0; i < 14; ++i) {
        t += 0.2;
        f.chunk(piece, t); // 0.2 s apart: every chunk below 2000, every other one to 5000
    }
    // Refreshes at 500, 1000, 1500, (2000 skipped, 0.2 < 0.25) 2500, 3500, 4500,
    // then 0.5 s apart: 6000 (0.6 s after 4500).
    QList<qsizetype> sizes;
    for (const QString &s : f.shown)
        sizes << s.size();
    EXPECT_EQ(sizes, (QList<qsizetype>{500, 1000, 1500, 2500, 3500, 4500, 6000}));
    Q_EMIT f.reply->finished();
    EXPECT_EQ(f.shown.last().size(), 7000); // the final text is always written
}

TEST(ChatReplyRunTest, ErrorsBeforeAndAfterText)
{
    const LLMError error = LLMError::httpError(500);
    {
        RunFixture f;
        auto run = f.run();
        Q_EMIT f.reply->failed(error);
        EXPECT_EQ(f.stored().content, QStringLiteral("[Error: ") + error.description() + "]");
        EXPECT_EQ(f.outcomes[0].errorMessage, error.description());
        EXPECT_FALSE(f.outcomes[0].lastResponse);
        EXPECT_FALSE(f.stored().tokensPerSecond);
    }
    {
        RunFixture f;
        auto run = f.run();
        f.chunk(QStringLiteral("partial"), 100.5);
        Q_EMIT f.reply->failed(error);
        EXPECT_EQ(f.stored().content, QStringLiteral("partial\n\n[Error: ") + error.description() + "]");
        EXPECT_EQ(f.outcomes[0].lastResponse, QStringLiteral("partial"));
    }
}

TEST(ChatReplyRunTest, StopEndsAtOnceAndNothingWritesAfterIt)
{
    {
        // Nothing shown yet: the answer is the marker alone, so the question
        // stays answered, and there is nothing to insert.
        RunFixture f;
        auto run = f.run();
        f.chunk(QStringLiteral("ab"), 100.01);
        run->stop();
        EXPECT_EQ(f.conversations.messages(f.conversationID).size(), 1);
        EXPECT_EQ(f.stored().content, QStringLiteral("[Cancelled]"));
        EXPECT_FALSE(f.outcomes[0].lastResponse);
    }
    RunFixture f;
    QPointer<LLMReply> reply = f.reply;
    auto run = f.run();
    f.chunk(QStringLiteral("shown"), 100.2);
    f.chunk(QStringLiteral(" unshown"), 100.21);
    run->stop();
    ASSERT_EQ(f.outcomes.size(), 1);
    EXPECT_EQ(f.outcomes[0].kind, ChatReplyRun::Outcome::Kind::Stopped);
    EXPECT_EQ(f.stored().content, QStringLiteral("shown\n\n[Cancelled]"));
    EXPECT_EQ(f.outcomes[0].lastResponse, QStringLiteral("shown"));
    // What the connection still had in flight changes nothing.
    if (reply) {
        Q_EMIT reply->chunk(QStringLiteral("late"));
        Q_EMIT reply->finished();
    }
    EXPECT_EQ(f.stored().content, QStringLiteral("shown\n\n[Cancelled]"));
    EXPECT_FALSE(f.stored().tokensPerSecond);
    EXPECT_EQ(f.outcomes.size(), 1);
}

TEST(ChatReplyRunTest, StopKeepsWhatTheChatShowedAfterTheEditorClosed)
{
    auto view = std::make_unique<MarkdownEditorView>(MarkdownEditorView::Configuration{}, MarkdownEditorView::Callbacks{});
    view->setContent(QStringLiteral("Start. "));
    view->coordinator()->setSelectedRange({7, 0});
    RunFixture f;
    auto run = f.run(view->coordinator());
    f.chunk(QStringLiteral("One "), 100.2);
    ASSERT_TRUE(waitUntil([&] { return view->textView()->documentText() == QStringLiteral("Start.\n\nOne "); }));
    // The note's window goes while the answer streams: the rest is shown in
    // the chat only, and a Stop keeps all that was shown there.
    view.reset();
    f.chunk(QStringLiteral("two."), f.now + 10);
    ASSERT_FALSE(f.shown.isEmpty());
    EXPECT_EQ(f.shown.last(), QStringLiteral("One two."));
    run->stop();
    EXPECT_EQ(f.stored().content, QStringLiteral("One two.") + ChatReplyRun::cancelledMarker);
}

TEST(ChatReplyRunTest, StreamsIntoTheEditorAsOneUndoStepAndUnlocksOnStop)
{
    MarkdownEditorView view(MarkdownEditorView::Configuration{}, {});
    view.setContent(QStringLiteral("Start. "));
    MarkdownEditorCoordinator &editor = *view.coordinator();
    editor.setSelectedRange({7, 0});
    const auto text = [&] { return view.textView()->documentText(); };
    enum class Ending { afterTheGatheredTextWentIn, finished, stopped };
    for (Ending ending : {Ending::afterTheGatheredTextWentIn, Ending::finished, Ending::stopped}) {
        SCOPED_TRACE(int(ending));
        RunFixture f;
        auto run = f.run(&editor);
        EXPECT_TRUE(view.textView()->isStreamLocked);
        EXPECT_TRUE(editor.isStreamingInsert);
        // Typed on the next turn of the event loop, never in the chunk's own.
        f.chunk(QStringLiteral("One "), 100.2);
        EXPECT_EQ(text(), QStringLiteral("Start. "));
        ASSERT_TRUE(waitUntil([&] { return text() == QStringLiteral("Start.\n\nOne "); }));
        // Within editorInterval of the last edit: gathered for the next one.
        f.chunk(QStringLiteral("two."), f.now + 0.01);
        QCoreApplication::processEvents();
        EXPECT_EQ(text(), QStringLiteral("Start.\n\nOne "));
        if (ending == Ending::afterTheGatheredTextWentIn) {
            EXPECT_TRUE(waitUntil([&] { return text() == QStringLiteral("Start.\n\nOne two."); }));
        }
        // What arrived goes in before a finish; a Stop leaves the note as
        // the user saw it, and the answer kept is that text.
        if (ending == Ending::stopped) {
            run->stop();
        } else {
            Q_EMIT f.reply->finished();
            ASSERT_TRUE(waitUntil([&] { return !run->isRunning(); }));
        }
        const QString answer = ending == Ending::stopped ? QStringLiteral("One ") : QStringLiteral("One two.");
        EXPECT_EQ(text(), QStringLiteral("Start.\n\n") + answer);
        if (ending == Ending::stopped) {
            EXPECT_EQ(f.stored().content, answer + ChatReplyRun::cancelledMarker);
            EXPECT_EQ(f.outcomes[0].lastResponse, answer);
        }
        EXPECT_FALSE(view.textView()->isStreamLocked);
        EXPECT_FALSE(editor.isStreamingInsert);
        view.textView()->undo();
        EXPECT_EQ(text(), QStringLiteral("Start. "));
        editor.setSelectedRange({7, 0});
    }
}
