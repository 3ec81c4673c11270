// An answer streamed into the note: a loopback model on a thread of its own
// sends a reply into a shown document window (editor, live preview, AI
// panel).
//
// BM_AnswerStreamedIntoNote: a reply at 50 chunks a second. Reported: the
// processor the whole program uses while the answer arrives (this process
// and its WebEngine helpers, in cores) and the window's frames per second;
// with keys, a key goes to the panel's prompt (the one place to type while
// the answer goes into the note) every 100 ms, and how long each takes to
// show is reported (from the key event to the prompt's next paint after its
// text changed).
//
// BM_LargeAnswerOfWords: an answer of 2 Mi characters of words, a few words
// an event, as fast as the connection takes it. Reported: processor seconds
// of this process and of the tree, and this process's resident memory
// before and after (and the tree's growth).
//
// BM_StopDuringFastAnswer: a fast, large answer is stopped by a click on
// Stop: 65,000-character events every 0.1 s, or 50 MB of words at full
// speed, clicked while the answer goes into the note or while the panel
// still says "Thinking…". Reported: the time from the click to the reply's
// end, how much of the answer the note held at the click and what it grew
// by afterwards, the main thread's longest delay on a 10 ms timer after the
// click, and whether the answer was marked cancelled; a case whose click
// came after the answer's end says so instead. On a display (xcb) with
// xdotool, the click is a real one through the X server; elsewhere a posted
// event.
//
// Run it on a display (QT_QPA_PLATFORM=xcb under Xvfb) to count what the
// window's composition costs as well; offscreen leaves that out. The window
// is composed as the program composes it on the machine: without a GPU, with
// no OpenGL at all.
#include "ai/engine/AIChatViewModel.h"
#include "ai/engine/ChatReplyRun.h"
#include "ai/engine/LLMSettings.h"
#include "ai/panel/AIPanelView.h"
#include "ai/panel/ChatInputBar.h"
#include "ai/panel/ChatPromptEditor.h"
#include "app/AppDelegate.h"
#include "app/DocumentWindow.h"
#include "app/SceneGraphBackend.h"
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
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include <malloc.h>
#include <unistd.h>

namespace {

// As the program does before its application object exists (the benchmarks'
// main makes it): on a machine without a GPU the windows get no OpenGL, else
// every frame of the whole window would be copied through a software
// rasteriser, whose threads, one per core, cost several times what the
// program itself does.
[[maybe_unused]] const bool graphicsPrepared = [] {
    SceneGraphBackend::prepareBeforeApplication();
    return true;
}();

constexpr int chunksPerSecond = 50;
constexpr int streamSeconds = 10;

QByteArray event(const QString &text)
{
    const QByteArray content = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    return "data: {\"choices\":[{\"delta\":{\"content\":" + content + "}}]}\n\n";
}

const QByteArray doneEvent = "data: [DONE]\n\n";

const QStringList &words()
{
    static const QStringList list = {QStringLiteral("The "), QStringLiteral("garden "), QStringLiteral("plan "),
                                     QStringLiteral("covers "), QStringLiteral("**beds**, "), QStringLiteral("paths "),
                                     QStringLiteral("and "), QStringLiteral("a "), QStringLiteral("pond. ")};
    return list;
}

// A model's answer of a few words per chunk, with paragraphs, a list and code.
QList<QByteArray> answerPieces()
{
    QList<QByteArray> pieces;
    for (int i = 0; i < chunksPerSecond * streamSeconds; ++i) {
        QString text = words()[i % words().size()];
        if (i % 60 == 59)
            text += QStringLiteral("\n\n- one item\n- another item\n\n```python\nprint(%1)\n```\n\n").arg(i);
        else if (i % 25 == 24)
            text += QStringLiteral("\n\n");
        pieces << event(text);
    }
    pieces << doneEvent;
    return pieces;
}

// `characters` of spaced words in paragraphs, `perEvent` characters (about)
// in each event.
QList<QByteArray> wordPieces(qsizetype characters, qsizetype perEvent)
{
    QList<QByteArray> pieces;
    QString text;
    qsizetype sent = 0;
    int word = 0;
    while (sent < characters) {
        text += words()[word % words().size()];
        if (++word % 120 == 0)
            text += QStringLiteral("\n\n");
        if (text.size() >= perEvent || sent + text.size() >= characters) {
            text.truncate(std::min(text.size(), characters - sent));
            sent += text.size();
            pieces << event(text);
            text.clear();
        }
    }
    return pieces;
}

// Bytes the allocator hands out now (in use, not what it keeps free), in MB.
double heapInUseMB()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double steadySeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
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

// The longest the main thread kept a 10 ms timer waiting past its time.
class LatenessProbe : public QObject
{
public:
    LatenessProbe()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const double now = steadySeconds();
            if (m_last > 0)
                maxLateMs = std::max(maxLateMs, (now - m_last) * 1000 - 10);
            m_last = now;
        });
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.start(10);
    }
    double maxLateMs = 0;

private:
    QTimer m_timer;
    double m_last = 0;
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

// A shown window on a note of `noteKB` kB, its AI panel open, streaming into
// the editor from a loopback model (on a thread of its own) that answers
// with `script`.
struct StreamWindow
{
    QThread serverThread;
    LoopbackHttpServer *server = new LoopbackHttpServer;
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<AppDelegate> delegate;
    MainWindowView *view = nullptr;
    DocumentWindow *window = nullptr;
    AIPanelView *panel = nullptr;

    StreamWindow(const LoopbackHttpServer::Script &script, int noteKB)
    {
        // The web view's scene graph, as the program picks it for the machine.
        SceneGraphBackend::chooseForThisMachine();
        server->route("/v1/chat/completions", script);
        server->moveToThread(&serverThread);
        QObject::connect(&serverThread, &QThread::finished, server, &QObject::deleteLater);
        serverThread.start();

        UserDefaults &store = UserDefaults::standard();
        LLMSettings(store).setBaseURL(server->origin() + QStringLiteral("/v1"));
        store.setValue(LLMSettings::modelNameKey, QStringLiteral("loopback-model"));
        store.setValue(AIChatViewModel::streamIntoEditorKey, true);

        const QString notePath = dir.filePath(QStringLiteral("note.md"));
        QFile note(notePath);
        note.open(QIODevice::WriteOnly);
        note.write(makeGfmText(noteKB * 1024, true));
        note.close();

        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("s.ini")));
        defaults->setValue(QStringLiteral("hasCompletedOnboarding"), true);
        // A returning user: no welcome sheet over the window.
        WelcomeDecision::thisLaunch().welcomeShownThisLaunch = true;
        delegate = std::make_unique<AppDelegate>(*defaults);
        view = delegate->openFile(notePath);
        window = delegate->windows().first();
        window->resize(1400, 900);
        window->show();
        runUntil([&] { return view->editorCoordinator() != nullptr; });
        view->chat()->setStreamIntoEditor(true);
        view->chat()->setIsPanelVisible(true);
        panel = qobject_cast<AIPanelView *>(view->sideColumnView()->aiContent()->content());
        runUntil([&] { return panel && panel->isVisible(); });
        // The preview's first load settles before anything is measured.
        QElapsedTimer settle;
        settle.start();
        runUntil([&] { return settle.elapsed() > 3000; });
        editor()->moveCursor(QTextCursor::End);
    }

    ~StreamWindow()
    {
        for (DocumentWindow *open : delegate->windows()) {
            for (MainWindowView *tab : open->views())
                tab->state()->setHasUnsavedChanges(false);
            delete open;
        }
        delegate.reset();
        serverThread.quit();
        serverThread.wait();
        UserDefaults &store = UserDefaults::standard();
        store.remove(LLMSettings::baseURLKey);
        store.remove(LLMSettings::modelNameKey);
    }

    HighlightingTextView *editor() const { return view->editorCoordinator()->textView(); }
    AIChatViewModel &chat() const { return *view->chat(); }

    void ask()
    {
        chat().setInputText(QStringLiteral("Write about the garden"));
        chat().sendMessage();
    }
};

// Arguments: the note's size in kB, keys typed (0 or 1).
void BM_AnswerStreamedIntoNote(benchmark::State &state)
{
    LoopbackHttpServer::Script script;
    script.headers = {{"Content-Type", "text/event-stream"}};
    script.pieces = answerPieces();
    script.paceMs = 1000 / chunksPerSecond;
    StreamWindow w(script, int(state.range(0)));
    ChatPromptEditor *prompt = w.panel->inputBar()->prompt();
    KeyProbe probe(prompt);
    FrameCounter frames;
    w.window->installEventFilter(&frames);
    double cores = 0;
    double treeCores = 0;
    for (auto _ : state) {
        w.ask();
        prompt->setFocus();
        QTimer keys;
        QObject::connect(&keys, &QTimer::timeout, &probe, [&] { probe.postKey(); });
        // The first chunks are in before the clock starts.
        runUntil([&] { return !w.chat().streamingContent().isEmpty(); }, 30000);
        if (state.range(1) != 0)
            keys.start(100);
        frames.frames = 0;
        const double cpu0 = processCpuSeconds();
        const double tree0 = treeCpuSeconds(getpid());
        QElapsedTimer wall;
        wall.start();
        runUntil([&] { return !w.chat().isLoading(); }, 120000);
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
}
BENCHMARK(BM_AnswerStreamedIntoNote)
    ->ArgsProduct({{20, 1024}, {0, 1}})
    ->ArgNames({"kB", "keys"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void BM_LargeAnswerOfWords(benchmark::State &state)
{
    LoopbackHttpServer::Script script;
    script.headers = {{"Content-Type", "text/event-stream"}};
    script.pieces = wordPieces(2 * 1024 * 1024 - 1024, 24);
    script.pieces << doneEvent;
    StreamWindow w(script, 20);
    for (auto _ : state) {
        const double resident0 = residentMB(getpid());
        const double heap0 = heapInUseMB();
        const double tree0 = treeResidentMB(getpid());
        const double cpu0 = processCpuSeconds();
        const double treeCpu0 = treeCpuSeconds(getpid());
        QElapsedTimer wall;
        wall.start();
        w.ask();
        runUntil([&] { return !w.chat().isLoading(); }, 600000);
        state.counters["stream_s"] = double(wall.nsecsElapsed()) / 1e9;
        state.counters["cpu_process_s"] = processCpuSeconds() - cpu0;
        // What the answer leaves behind, once the work it set off is done.
        QElapsedTimer settle;
        settle.start();
        runUntil([&] { return settle.elapsed() > 5000; });
        state.counters["cpu_tree_s"] = treeCpuSeconds(getpid()) - treeCpu0;
        state.counters["rss_before_MB"] = resident0;
        state.counters["rss_after_MB"] = residentMB(getpid());
        state.counters["tree_rss_growth_MB"] = treeResidentMB(getpid()) - tree0;
        // What of this process's growth is memory in use, and what the
        // allocator only keeps.
        state.counters["heap_growth_MB"] = heapInUseMB() - heap0;
        malloc_trim(0);
        state.counters["rss_after_trim_MB"] = residentMB(getpid());
        state.counters["answer_chars"] = double(w.chat().lastResponse().value_or(QString()).size());
    }
}
BENCHMARK(BM_LargeAnswerOfWords)->Iterations(1)->Unit(benchmark::kSecond);

// Clicks `button`: through the X server when the program runs on one and
// xdotool is there (the pointer is moved there beforehand), else as posted
// events. Returns the steady time just before the click left.
double click(QAbstractButton *button, bool throughX)
{
    if (throughX) {
        std::atomic<double> sent{0};
        std::thread clicker([&] {
            sent = steadySeconds();
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
        });
        clicker.detach();
        while (sent == 0)
            QThread::usleep(100);
        return sent;
    }
    const QPointF local = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(local);
    const double sent = steadySeconds();
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, local, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, local, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
    return sent;
}

// Arguments: fullSpeed 0 for 65,000-character events every 0.1 s, 1 for 50 MB
// of words at full speed; thinking 0 to click while the answer goes into the
// note (1.5 s after the note shows text when paced; at full speed once the
// note holds 256 Ki characters of it, long before the rest has gone in), 1 to
// click as soon as the first text reaches the chat, while the panel still
// says "Thinking…" and the note has none of it. A click that comes after the
// answer has ended measures nothing, and the case's label says so.
void BM_StopDuringFastAnswer(benchmark::State &state)
{
    const bool fullSpeed = state.range(0) == 1;
    const bool thinking = state.range(1) == 1;
    LoopbackHttpServer::Script script;
    script.headers = {{"Content-Type", "text/event-stream"}};
    script.pieces = fullSpeed ? wordPieces(50 * 1000 * 1000, 64 * 1024) : wordPieces(65000 * 400, 65000);
    script.paceMs = fullSpeed ? 0 : 100;
    script.end = LoopbackHttpServer::Script::End::stall;
    StreamWindow w(script, 20);
    QAbstractButton *stop = w.panel->inputBar()->stopButton();
    const bool throughX = QGuiApplication::platformName() == QLatin1String("xcb")
                          && !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
    for (auto _ : state) {
        const qsizetype noteBefore = w.editor()->document()->characterCount();
        double clickedAt = 0;
        qsizetype noteAtClick = 0;
        bool endedBeforeClick = false;
        double stoppedAt = 0;
        qsizetype noteAtStop = 0;
        std::unique_ptr<LatenessProbe> lateness;
        const auto clickNow = [&] {
            if (clickedAt > 0)
                return;
            endedBeforeClick = !w.chat().isLoading();
            lateness = std::make_unique<LatenessProbe>();
            noteAtClick = w.editor()->document()->characterCount();
            clickedAt = click(stop, throughX);
        };
        const QMetaObject::Connection ended = QObject::connect(&w.chat(), &AIChatViewModel::isLoadingChanged, [&] {
            if (!w.chat().isLoading() && clickedAt > 0 && stoppedAt == 0) {
                stoppedAt = steadySeconds();
                noteAtStop = w.editor()->document()->characterCount();
            }
        });
        // At the first text the chat model gets, in the turn it comes.
        const QMetaObject::Connection firstText = QObject::connect(&w.chat(), &AIChatViewModel::figuresChanged, [&] {
            if (thinking && w.chat().timeToFirstToken())
                clickNow();
        });
        w.ask();
        if (throughX) {
            // The Stop button shows while the answer is asked for.
            const QPoint at = stop->mapToGlobal(stop->rect().center());
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                                          QString::number(at.y())});
        }
        if (!thinking) {
            runUntil([&] { return !w.chat().streamingContent().isEmpty() || !w.chat().isLoading(); }, 30000);
            QElapsedTimer streaming;
            streaming.start();
            runUntil([&] {
                return !w.chat().isLoading()
                       || (fullSpeed ? w.editor()->document()->characterCount() - noteBefore >= 256 * 1024
                                     : streaming.elapsed() >= 1500);
            });
            clickNow();
        }
        runUntil([&] { return clickedAt > 0 && (stoppedAt > 0 || endedBeforeClick); }, 60000);
        QObject::disconnect(ended);
        QObject::disconnect(firstText);
        // Whatever was still on its way has had its time to arrive.
        QElapsedTimer after;
        after.start();
        runUntil([&] { return after.elapsed() > 2000; });
        if (endedBeforeClick || stoppedAt == 0) {
            state.SetLabel(endedBeforeClick ? "nothing measured: the answer had ended before the click"
                                            : "nothing measured: the answer did not end within 60 s of the click");
            continue;
        }
        state.counters["stop_ms"] = (stoppedAt - clickedAt) * 1000;
        state.counters["late_ms_max"] = lateness->maxLateMs;
        state.counters["note_at_click_chars"] = double(noteAtClick - noteBefore);
        state.counters["grown_after_click_chars"] = double(noteAtStop - noteAtClick);
        state.counters["grown_after_stop_chars"] = double(w.editor()->document()->characterCount() - noteAtStop);
        const std::optional<QString> stored = w.chat().lastAssistantContent();
        state.counters["cancelled"] = stored && stored->endsWith(ChatReplyRun::cancelledText);
    }
}
BENCHMARK(BM_StopDuringFastAnswer)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"fullSpeed", "thinking"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace
