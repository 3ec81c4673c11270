// The AI panel's message list over a long conversation: 500 messages (250
// answers of about 1.3 KB, each with a 20-line code block, a list and a link)
// in a list 360 pixels wide. Switching the window to it until the last screen
// is painted, the idle slices that measure the rest (the longest main-thread
// stall among them), a scroll from the end to the start, and one streaming
// update of a 20,000-character answer. Times are the main thread's own CPU
// time, so other work on a busy machine does not count.
#include "ai/engine/AIChatViewModel.h"
#include "ai/engine/ConversationManager.h"
#include "ai/engine/LLMReply.h"
#include "ai/panel/ChatMessageListModel.h"
#include "ai/panel/ChatMessageListView.h"
#include "platform/UserDefaults.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString answerText(int n)
{
    QString text = QStringLiteral("### Step %1\n\nHere is how to go about it, with the reasons for each part "
                                  "and what to check before moving on to the next one.\n\n")
                       .arg(n);
    text += QStringLiteral("- Read the **current** notes first\n- Write down what changed\n"
                           "- Ask the team for the figures\n\nSee [the guide](https://example.com/guide/%1) "
                           "for the details.\n\n```cpp\n")
                .arg(n);
    for (int line = 0; line < 20; ++line)
        text += QStringLiteral("int value%1 = compute(%1, step); // %2\n").arg(line).arg(n);
    text += QStringLiteral("```\n\nThat should be all for this step.\n");
    return text;
}

// The chat objects over a temporary store, with a panel that shows them. Members are destroyed
// from the last to the first, so the panel, parent of the model and the list, goes before the chat
// they were given, and the stores go after both. The services' lambdas hold `this`, so the object
// must stay where it was made.
struct LongConversation
{
    QTemporaryDir dir;
    UserDefaults store{dir.filePath(QStringLiteral("settings.ini"))};
    ConversationManager conversations{store, dir.filePath(QStringLiteral("data"))};
    // The time the view model is given in place of a real clock; it moves only when a benchmark
    // adds to it.
    double now = 100.0;
    QList<QPointer<LLMReply>> replies;
    std::unique_ptr<AIChatViewModel> chat;
    QUuid shortOne;
    QUuid longOne;
    std::unique_ptr<QWidget> panel;
    ChatMessageListModel *model = nullptr;
    ChatMessageListView *list = nullptr;

    LongConversation()
    {
        store.setValue(QStringLiteral("vesk.llmModelName"), QStringLiteral("bench-model"));
        AIChatViewModel::Services services;
        services.conversations = &conversations;
        // No request is sent from here: the reply is kept so that a benchmark can emit its chunks
        // itself.
        services.client = [this](const QList<ChatMessage> &, QNetworkAccessManager &session) {
            auto *reply = new LLMReply(StreamFormat::openAICompatible, LLMReply::TimeLimits{}, &session);
            replies.append(reply);
            return reply;
        };
        services.clock = [this] { return now; };
        chat = std::make_unique<AIChatViewModel>(store, services);
        // Read before newConversation(), after which windowConversationID() gives the long one.
        shortOne = *chat->windowConversationID();
        ChatMessage hello;
        hello.content = QStringLiteral("Hello");
        conversations.appendMessage(hello, shortOne);
        chat->newConversation();
        longOne = *chat->windowConversationID();
        for (int i = 0; i < 250; ++i) {
            ChatMessage question;
            question.content = QStringLiteral("How do I go about step %1 of the plan?").arg(i);
            conversations.appendMessage(question, longOne);
            ChatMessage answer;
            answer.role = ChatRole::Assistant;
            answer.content = answerText(i);
            answer.modelName = QStringLiteral("bench-model");
            answer.tokensPerSecond = 42.5;
            answer.timeToFirstToken = 0.31;
            conversations.appendMessage(answer, longOne);
        }
        // The short conversation is the current one when the list is made, so showing the long one
        // is left to the benchmarks.
        chat->switchToConversation(shortOne);
        panel = std::make_unique<QWidget>();
        panel->resize(360, 800);
        model = new ChatMessageListModel(*chat, store, panel.get());
        list = new ChatMessageListView(*model, panel.get());
        list->setGeometry(0, 0, 360, 800);
        panel->show();
        waitFor([&] { return list->isVisible(); });
    }

    // Brings the list to a state where its rows are measured, so that work does not fall into the
    // caller's timed loop.
    void showLongConversationLaidOut()
    {
        chat->switchToConversation(longOne);
        qint64 stall = 0;
        measureRest(&stall);
    }

    // Runs the event loop until every row is measured; the longest single
    // turn of the loop is the longest stall.
    qint64 measureRest(qint64 *longestNs)
    {
        // The limit of 60 s is on wall time, while the returned sum and the stall are CPU time. At
        // the limit the loop ends even with rows still unmeasured.
        QElapsedTimer total;
        total.start();
        *longestNs = 0;
        const qint64 start = threadCpuNs();
        while (list->measuredCount() < model->rowCount() && total.elapsed() < 60000) {
            const qint64 turn = threadCpuNs();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            *longestNs = std::max(*longestNs, threadCpuNs() - turn);
        }
        return threadCpuNs() - start;
    }
};

// Built by the first benchmark that asks, before its timed part. What one benchmark does to the
// conversations stays for the next.
LongConversation &fixture()
{
    return sharedBenchFixture<LongConversation>();
}

// Timed are the switch and the first paint alone: going back to the short conversation comes
// before the clock is read, and the idle measuring after. repaint() paints at once, where update()
// would leave it to the event loop.
void BM_ChatListSwitchToLongConversation(benchmark::State &state)
{
    LongConversation &f = fixture();
    qint64 longest = 0;
    qint64 rest = 0;
    for (auto _ : state) {
        f.chat->switchToConversation(f.shortOne);
        QCoreApplication::processEvents();
        const qint64 start = threadCpuNs();
        f.chat->switchToConversation(f.longOne);
        f.list->viewport()->repaint();
        state.SetIterationTime((threadCpuNs() - start) / 1e9);
        qint64 stall = 0;
        // Keeps the last iteration's value, while `longest` is the worst over the iterations.
        rest = f.measureRest(&stall);
        longest = std::max(longest, stall);
    }
    state.counters["rows"] = double(f.model->rowCount());
    state.counters["longest_stall_ms"] = longest / 1e6;
    state.counters["rest_laid_out_ms"] = rest / 1e6;
}
// The count is fixed: left to itself the library would choose it from the manual time, which
// leaves out the measuring of the remaining rows.
BENCHMARK(BM_ChatListSwitchToLongConversation)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ChatListScrollEndToStart(benchmark::State &state)
{
    LongConversation &f = fixture();
    f.showLongConversationLaidOut();
    QScrollBar *bar = f.list->verticalScrollBar();
    qint64 longestFrame = 0;
    qint64 frames = 0;
    for (auto _ : state) {
        bar->setValue(bar->maximum());
        f.list->viewport()->repaint();
        // Frames of a fast scroll, a screen at a time, from the end to the start.
        const qint64 start = threadCpuNs();
        // A maximum of 100000 gives 143 frames, the last at 600: the loop meets 0 only when the
        // maximum is a multiple of 700.
        for (int value = bar->maximum(); value >= 0; value -= 700) {
            const qint64 frame = threadCpuNs();
            bar->setValue(value);
            f.list->viewport()->repaint();
            longestFrame = std::max(longestFrame, threadCpuNs() - frame);
            ++frames;
        }
        state.SetIterationTime((threadCpuNs() - start) / 1e9);
    }
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
    // A rate turned over, so seconds per frame: 715 frames in 1.43 s of manual time are 500 a
    // second, shown as 0.002.
    state.counters["mean_frame_s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate
                                                                              | benchmark::Counter::kInvert);
    state.counters["longest_frame_ms"] = longestFrame / 1e6;
}
BENCHMARK(BM_ChatListScrollEndToStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// One jump over the rows between, where the scroll benchmark paints its way through them; going
// back to the end is not timed.
void BM_ChatListJumpEndToStart(benchmark::State &state)
{
    LongConversation &f = fixture();
    f.showLongConversationLaidOut();
    QScrollBar *bar = f.list->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->maximum());
        f.list->viewport()->repaint();
        const qint64 start = threadCpuNs();
        bar->setValue(0);
        f.list->viewport()->repaint();
        state.SetIterationTime((threadCpuNs() - start) / 1e9);
    }
}
BENCHMARK(BM_ChatListJumpEndToStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ChatListStreamingUpdate20K(benchmark::State &state)
{
    LongConversation &f = fixture();
    f.showLongConversationLaidOut();
    f.chat->setInputText(QStringLiteral("One more step?"));
    f.chat->sendMessage();
    // Relies on sendMessage() having asked the client for a reply before it returned.
    LLMReply &reply = *f.replies.last();
    // The answer so far: 20,000 characters in lines of prose.
    QString line = QStringLiteral("A line of the streamed answer that goes on for a while, as they do. ");
    QString sofar;
    while (sofar.size() < 20000) {
        f.now += 1.0; // every chunk is shown at once
        // Breaks the paragraph every ten or eleven lines: a line is 68 characters, so after the
        // break at 0 the next come at 748 and 1428 (48 and 28 past a multiple of 700).
        Q_EMIT reply.chunk(line + (sofar.size() % 700 < 70 ? QStringLiteral("\n\n") : QString()));
        sofar += line;
    }
    QCoreApplication::processEvents();
    // Taken after the answer was filled up, so the counter below shows only renderings built
    // during the timed chunks.
    const int built = f.model->renderingsBuilt();
    for (auto _ : state) {
        f.now += 1.0;
        // Only what runs inside the emit is timed; the loop neither processes events nor repaints.
        const qint64 start = threadCpuNs();
        Q_EMIT reply.chunk(QStringLiteral(" token"));
        state.SetIterationTime((threadCpuNs() - start) / 1e9);
    }
    state.counters["answer_chars"] = double(f.chat->streamingContent().size());
    state.counters["finished_rendered_again"] = double(f.model->renderingsBuilt() - built);
    // Comes after the counters, which read the content while it is still streaming, and leaves the
    // shared fixture without a running answer.
    f.chat->stopGenerating();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_ChatListStreamingUpdate20K)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);

} // namespace
