// The chat history at the size of a heavy user: 1,000 conversations of 20
// messages of about 700 characters, each with the default system prompt
// (some 25 MB). Loading it, a save (the main thread's part and the worker's)
// and rewriting a streaming reply's text.

#include "BenchSupport.h"

#include "ai/engine/ConversationFile.h"
#include "ai/engine/ConversationManager.h"
#include "ai/engine/LLMSettings.h"
#include "platform/Debouncer.h"
#include "platform/UserDefaults.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

QString paragraph(int seed)
{
    static const QStringList words = QStringLiteral(
        "tallow press markdown preview note vault chapter draft answer model token render theme slide "
        "card voice export table heading list quote link image footnote caf\u00e9 na\u00efve \U0001F600")
                                         .split(u' ');
    QString text;
    quint32 n = quint32(seed);
    while (text.size() < 700) {
        n = n * 1103515245u + 12345u;
        text += words[qsizetype((n >> 16) % quint32(words.size()))] + u' ';
    }
    return text;
}

struct History
{
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("data"));
    QList<Conversation> conversations;
};

History &history()
{
    static History *const made = [] {
        auto *h = new History;
        for (int c = 0; c < 1000; ++c) {
            Conversation conversation;
            conversation.baseURL = LLMSettings::defaultBaseURL;
            conversation.modelName = QStringLiteral("qwen2.5-7b-instruct");
            conversation.apiKey = QString();
            conversation.systemPrompt = LLMSettings::defaultSystemPrompt();
            for (int m = 0; m < 20; ++m) {
                ChatMessage message;
                message.role = m % 2 ? ChatRole::Assistant : ChatRole::User;
                message.content = paragraph(c * 20 + m);
                if (message.role == ChatRole::Assistant) {
                    message.tokensPerSecond = 41.5;
                    message.timeToFirstToken = 0.42;
                    message.modelName = conversation.modelName;
                }
                conversation.messages.append(message);
            }
            h->conversations.append(conversation);
        }
        ConversationFile::save(h->folder, h->conversations, {});
        // The temporary folder with its 24 MB file goes when the run ends.
        releaseWhenBenchmarksEnd([h] { delete h; });
        return h;
    }();
    return *made;
}

double fileMB()
{
    return double(QFileInfo(history().folder + QStringLiteral("/conversations.json")).size()) / 1e6;
}

// The pages the process was handed (minor faults): fresh memory costs one
// each, and on a virtual machine each can cost more than the work that fills
// it. Unlike the time, the count does not depend on the machine's load.
long pageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void BM_Load(benchmark::State &state)
{
    History &h = history();
    const long faultsBefore = pageFaults();
    for (auto _ : state) {
        ConversationFile::Loaded loaded = ConversationFile::load(h.folder);
        benchmark::DoNotOptimize(loaded.conversations.size());
    }
    state.counters["file_MB"] = fileMB();
    state.counters["page_faults"] = double(pageFaults() - faultsBefore) / double(state.iterations());
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveOnWorker(benchmark::State &state)
{
    History &h = history();
    for (auto _ : state)
        ConversationFile::save(h.folder, h.conversations, {});
    state.counters["file_MB"] = fileMB();
}
BENCHMARK(BM_SaveOnWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

struct Store
{
    QTemporaryDir dir;
    UserDefaults settings{dir.filePath(QStringLiteral("s.ini"))};
    ConversationManager manager{settings, history().folder};
};

// The main thread's part of a save: the delay runs out and the list is handed
// to the worker. Measured as the main thread's own CPU time.
void BM_SaveOnMainThread(benchmark::State &state)
{
    Store store;
    ConversationManager &manager = store.manager;
    const QUuid id = manager.conversations().first().id;
    qint64 worstNs = 0;
    for (auto _ : state) {
        manager.updateMessage(paragraph(int(state.iterations())), id);
        const qint64 start = threadCpuNs();
        manager.saveDebouncer().flush();
        const qint64 spent = threadCpuNs() - start;
        state.SetIterationTime(double(spent) / 1e9);
        worstNs = std::max(worstNs, spent);
        state.PauseTiming();
        manager.runningSave().waitForFinished();
        waitFor([&] { return !manager.runningSave().isRunning(); });
        state.ResumeTiming();
    }
    state.counters["worst_ms"] = double(worstNs) / 1e6;
}
BENCHMARK(BM_SaveOnMainThread)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(10);

// A reply streaming into the last conversation: its text rewritten while a
// save of the whole history runs on the worker.
void BM_UpdateMessageWhileStreaming(benchmark::State &state)
{
    Store store;
    ConversationManager &manager = store.manager;
    const QUuid id = manager.conversations().first().id;
    QString reply;
    qint64 worstNs = 0;
    for (auto _ : state) {
        if (!manager.runningSave().isRunning()) {
            state.PauseTiming();
            manager.saveDebouncer().flush();
            state.ResumeTiming();
        }
        reply += QStringLiteral("token ");
        const qint64 start = threadCpuNs();
        manager.updateMessage(reply, id);
        const qint64 spent = threadCpuNs() - start;
        state.SetIterationTime(double(spent) / 1e9);
        worstNs = std::max(worstNs, spent);
    }
    state.counters["worst_ms"] = double(worstNs) / 1e6;
    manager.saveDebouncer().cancel();
    manager.runningSave().waitForFinished();
}
BENCHMARK(BM_UpdateMessageWhileStreaming)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);

} // namespace
