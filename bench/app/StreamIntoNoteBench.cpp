// An answer streamed into the note: a loopback model on a thread of its own
// sends a reply at 50 chunks a second into a shown document window (editor,
// live preview, AI panel). Reported: the processor the whole program uses
// while the answer arrives (this process and its WebEngine helpers, in
// cores) and the window's frames per second; with keys, a key goes to the
// panel's prompt (the one place to type while the answer goes into the
// note) every 100 ms, and how long each takes to show is reported (from the
// key event to the prompt's next paint after its text changed).
//
// Run it on a display (QT_QPA_PLATFORM=xcb under Xvfb) to count what the
// window's composition costs as well; offscreen leaves that out.
#include "ai/engine/AIChatViewModel.h"
#include "ai/engine/LLMSettings.h"
#include "ai/panel/AIPanelView.h"
#include "ai/panel/ChatInputBar.h"
#include "ai/panel/ChatPromptEditor.h"
#include "app/AppDelegate.h"
#include "app/DocumentWindow.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "platform/UserDefaults.h"
#include "window/MainWindowView.h"
#include "window/SideColumnView.h"
#include "window/SlotHost.h"
#include "window/WelcomeDecision.h"
#include "window/WindowState.h"

#include "BenchSupport.h"
#include "LoopbackHttpServer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

constexpr int chunksPerSecond = 50;
constexpr int streamSeconds = 10;

QByteArray event(const QString &text)
{
    const QByteArray content = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    return "data: {\"choices\":[{\"delta\":{\"content\":" + content + "}}]}\n\n";
}

// A model's answer of a few words per chunk, with paragraphs, a list and code.
QList<QByteArray> answerPieces()
{
    static const QStringList words = {QStringLiteral("The "), QStringLiteral("garden "), QStringLiteral("plan "),
                                      QStringLiteral("covers "), QStringLiteral("**beds**, "), QStringLiteral("paths "),
                                      QStringLiteral("and "), QStringLiteral("a "), QStringLiteral("pond. ")};
    QList<QByteArray> pieces;
    for (int i = 0; i < chunksPerSecond * streamSeconds; ++i) {
        QString text = words[i % words.size()];
        if (i % 60 == 59)
            text += QStringLiteral("\n\n- one item\n- another item\n\n```python\nprint(%1)\n```\n\n").arg(i);
        else if (i % 25 == 24)
            text += QStringLiteral("\n\n");
        pieces << event(text);
    }
    pieces << "data: [DONE]\n\n";
    return pieces;
}

// Processor seconds of a process and every process below it.
double treeCpuSeconds(pid_t root)
{
    const double tick = double(sysconf(_SC_CLK_TCK));
    double total = 0;
    QList<pid_t> stack{root};
    while (!stack.isEmpty()) {
        const pid_t pid = stack.takeLast();
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
            total += (fields.value(11).toDouble() + fields.value(12).toDouble()) / tick;
        }
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
        if (children.open(QIODevice::ReadOnly))
            for (const QByteArray &child : children.readAll().split(' '))
                if (!child.trimmed().isEmpty())
                    stack << pid_t(child.trimmed().toInt());
    }
    return total;
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Posts keys to the prompt and times each until the prompt paints its new text.
class KeyProbe : public QObject
{
public:
    explicit KeyProbe(ChatPromptEditor *prompt)
        : m_prompt(prompt)
    {
        prompt->viewport()->installEventFilter(this);
        connect(prompt->document(), &QTextDocument::contentsChanged, this, [this] { m_changed = true; });
    }

    void postKey()
    {
        if (m_pending)
            return;
        m_pending = true;
        m_changed = false;
        m_clock.start();
        const QChar character = QLatin1Char("abcdefgh"[m_latenciesMs.size() % 8]);
        QCoreApplication::postEvent(m_prompt, new QKeyEvent(QEvent::KeyPress, character.toUpper().unicode(),
                                                            Qt::NoModifier, QString(character)));
        QCoreApplication::postEvent(m_prompt, new QKeyEvent(QEvent::KeyRelease, character.toUpper().unicode(),
                                                            Qt::NoModifier, QString(character)));
    }

    QList<double> latenciesMs() const { return m_latenciesMs; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_pending && m_changed) {
            m_latenciesMs << double(m_clock.nsecsElapsed()) / 1e6;
            m_pending = false;
        }
        return false;
    }

private:
    ChatPromptEditor *m_prompt;
    QElapsedTimer m_clock;
    bool m_pending = false;
    bool m_changed = false;
    QList<double> m_latenciesMs;
};

// Runs the event loop, sleeping between events as the program does, until
// `condition` holds (checked every 10 ms) or `timeoutMs` passes.
void runUntil(const std::function<bool()> &condition, int timeoutMs = 120000)
{
    if (condition())
        return;
    QEventLoop loop;
    QTimer check;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition() || clock.elapsed() > timeoutMs)
            loop.quit();
    });
    check.start(10);
    loop.exec();
}

// Counts the window's frames (each one composed and flushed to the screen).
class FrameCounter : public QObject
{
public:
    int frames = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            ++frames;
        return false;
    }
};

double percentile(QList<double> values, double fraction)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min<qsizetype>(values.size() - 1, qsizetype(fraction * double(values.size())))];
}

// Arguments: the note's size in kB, keys typed (0 or 1).
void BM_AnswerStreamedIntoNote(benchmark::State &state)
{
    QThread serverThread;
    auto *server = new LoopbackHttpServer;
    LoopbackHttpServer::Script script;
    script.headers = {{"Content-Type", "text/event-stream"}};
    script.pieces = answerPieces();
    script.paceMs = 1000 / chunksPerSecond;
    server->route("/v1/chat/completions", script);
    server->moveToThread(&serverThread);
    QObject::connect(&serverThread, &QThread::finished, server, &QObject::deleteLater);
    serverThread.start();

    UserDefaults &store = UserDefaults::standard();
    LLMSettings(store).setBaseURL(server->origin() + QStringLiteral("/v1"));
    store.setValue(LLMSettings::modelNameKey, QStringLiteral("loopback-model"));
    store.setValue(AIChatViewModel::streamIntoEditorKey, true);

    QTemporaryDir dir;
    const QString notePath = dir.filePath(QStringLiteral("note.md"));
    QFile note(notePath);
    note.open(QIODevice::WriteOnly);
    note.write(makeGfmText(int(state.range(0)) * 1024, true));
    note.close();

    UserDefaults defaults(dir.filePath(QStringLiteral("s.ini")));
    defaults.setValue(QStringLiteral("hasCompletedOnboarding"), true);
    // A returning user: no welcome sheet over the window.
    WelcomeDecision::thisLaunch().welcomeShownThisLaunch = true;
    auto delegate = std::make_unique<AppDelegate>(defaults);
    MainWindowView *view = delegate->openFile(notePath);
    DocumentWindow *window = delegate->windows().first();
    window->resize(1400, 900);
    window->show();
    runUntil([&] { return view->editorCoordinator() != nullptr; });
    view->chat()->setStreamIntoEditor(true);
    view->chat()->setIsPanelVisible(true);
    auto *panel = qobject_cast<AIPanelView *>(view->sideColumnView()->aiContent()->content());
    runUntil([&] { return panel && panel->isVisible(); });
    // The preview's first load settles before anything is measured.
    QElapsedTimer settle;
    settle.start();
    runUntil([&] { return settle.elapsed() > 3000; });
    HighlightingTextView *editor = view->editorCoordinator()->textView();
    editor->moveCursor(QTextCursor::End);

    ChatPromptEditor *prompt = panel->inputBar()->prompt();
    KeyProbe probe(prompt);
    FrameCounter frames;
    window->installEventFilter(&frames);
    double cores = 0;
    double treeCores = 0;
    for (auto _ : state) {
        view->chat()->setInputText(QStringLiteral("Write about the garden"));
        view->chat()->sendMessage();
        prompt->setFocus();
        QTimer keys;
        QObject::connect(&keys, &QTimer::timeout, &probe, [&] { probe.postKey(); });
        // The first chunks are in before the clock starts.
        runUntil([&] { return !view->chat()->streamingContent().isEmpty(); }, 30000);
        if (state.range(1) != 0)
            keys.start(100);
        frames.frames = 0;
        const double cpu0 = processCpuSeconds();
        const double tree0 = treeCpuSeconds(getpid());
        QElapsedTimer wall;
        wall.start();
        runUntil([&] { return !view->chat()->isLoading(); }, 120000);
        keys.stop();
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        cores = (processCpuSeconds() - cpu0) / seconds;
        treeCores = (treeCpuSeconds(getpid()) - tree0) / seconds;
        state.counters["stream_s"] = seconds;
        state.counters["frames_per_s"] = frames.frames / seconds;
    }
    const QList<double> latencies = probe.latenciesMs();
    state.counters["cores_process"] = cores;
    state.counters["cores_tree"] = treeCores;
    if (!latencies.isEmpty()) {
        state.counters["keys"] = double(latencies.size());
        state.counters["key_ms_p50"] = percentile(latencies, 0.5);
        state.counters["key_ms_p90"] = percentile(latencies, 0.9);
        state.counters["key_ms_max"] = percentile(latencies, 1.0);
    }

    for (DocumentWindow *open : delegate->windows()) {
        for (MainWindowView *tab : open->views())
            tab->state()->setHasUnsavedChanges(false);
        delete open;
    }
    delegate.reset();
    serverThread.quit();
    serverThread.wait();
    store.remove(LLMSettings::baseURLKey);
    store.remove(LLMSettings::modelNameKey);
}
BENCHMARK(BM_AnswerStreamedIntoNote)
    ->ArgsProduct({{20, 1024}, {0, 1}})
    ->ArgNames({"kB", "keys"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace
