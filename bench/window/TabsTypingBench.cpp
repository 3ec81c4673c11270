// Keys typed into the tab shown while other documents wait as tabs behind it:
// what each tab open adds to a key. The window is the program's own (the
// delegate, each tab's chrome and preview), the notes opened together as from
// the command line: 29 small ones (a heading, a paragraph with a link and a
// formula, a list, code and a table), then a 1 MB note, shown in front. Keys
// come at a typist's pace, seven a second, each followed by what it sets off.
//
// Reported: the main thread's processor time per key, the whole tree's (this
// process and its WebEngine helpers) above what it uses idle, and the tree's
// resident memory once the tabs have settled (now, and the sum of each
// process's peak). Run it on a display (QT_QPA_PLATFORM=xcb under Xvfb) to
// count what the window's composition costs too; bench/window/tabs_e2e.sh
// types through the X server into the program itself.
#include "app/AppDelegate.h"
#include "app/DocumentWindow.h"
#include "app/SceneGraphBackend.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "platform/UserDefaults.h"
#include "window/MainWindowView.h"
#include "window/WelcomeDecision.h"
#include "window/WindowState.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include <unistd.h>

namespace {

// As the program does before its application object exists.
[[maybe_unused]] const bool graphicsPrepared = [] {
    SceneGraphBackend::prepareBeforeApplication();
    return true;
}();

constexpr int keysPerSecond = 7;
constexpr int settleMs = 8000;
constexpr int idleMs = 5000;

QByteArray smallNote(int n)
{
    return QStringLiteral("# Note %1\n\nA short note with *emphasis*, a [link](https://example.com/note%1) and $x_%1^2$ "
                          "in its text.\n\n- first point of note %1\n- second point\n\n```python\nprint(%1)\n```\n\n"
                          "| Key | Value |\n|---|---|\n| n | %1 |\n")
        .arg(n)
        .toUtf8();
}

// Lets the event loop run for `ms` as the program's does, waiting for events
// rather than asking for them all along.
void runFor(qint64 ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// A shown window of `tabs` documents, the 1 MB note in front.
struct TabsWindow
{
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<AppDelegate> delegate;
    MainWindowView *front = nullptr;

    explicit TabsWindow(int tabs)
    {
        SceneGraphBackend::chooseForThisMachine();
        QStringList paths;
        for (int n = 1; n < tabs; ++n)
            paths << write(QStringLiteral("note%1.md").arg(n), smallNote(n));
        paths << write(QStringLiteral("doc.md"), makeGfmText(1024 * 1024, true));
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("s.ini")));
        defaults->setValue(QStringLiteral("hasCompletedOnboarding"), true);
        WelcomeDecision::thisLaunch().welcomeShownThisLaunch = true;
        delegate = std::make_unique<AppDelegate>(*defaults);
        front = delegate->openFiles(paths).constLast();
        DocumentWindow *window = delegate->windows().constFirst();
        window->resize(1400, 900);
        window->show();
        waitFor([&] { return front->editorCoordinator() != nullptr; });
        runFor(settleMs);
    }
    ~TabsWindow()
    {
        for (DocumentWindow *open : delegate->windows()) {
            for (MainWindowView *tab : open->views())
                tab->state()->setHasUnsavedChanges(false);
            delete open;
        }
    }

    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    }
};

// Arguments: the tabs of the window, the one typed into included.
void BM_KeyWithTabsBehind(benchmark::State &state)
{
    TabsWindow w(int(state.range(0)));
    state.counters["tree_rss_MB"] = treeResidentMB(getpid());
    state.counters["tree_peaks_MB"] = treePeakResidentMB(getpid());
    HighlightingTextView *editor = w.front->editorCoordinator()->textView();
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    sendTypedKey(editor, QLatin1Char('\n'));
    runFor(2000);

    const double idle0 = treeCpuSeconds(getpid());
    runFor(idleMs);
    const double idleRate = (treeCpuSeconds(getpid()) - idle0) * 1000 / idleMs;

    static const QString words = QStringLiteral("typing a sentence at the end of the document, word after word. ");
    qint64 mainNs = 0;
    int keys = 0;
    QElapsedTimer clock;
    clock.start();
    const double tree0 = treeCpuSeconds(getpid());
    for (auto _ : state) {
        const qint64 start = threadCpuNs();
        sendTypedKey(editor, words.at(keys % words.size()));
        ++keys;
        runFor(qint64(keys) * 1000 / keysPerSecond - clock.elapsed());
        mainNs += threadCpuNs() - start;
    }
    runFor(1000);
    const double treeMs = (treeCpuSeconds(getpid()) - tree0) * 1000 - idleRate * clock.elapsed();
    state.counters["main_cpu_ms_per_key"] = double(mainNs) / 1e6 / keys;
    state.counters["tree_cpu_ms_per_key"] = treeMs / keys;
    state.counters["tree_idle_ms_per_s"] = idleRate * 1000;
}

} // namespace

BENCHMARK(BM_KeyWithTabsBehind)->ArgName("tabs")->Arg(1)->Arg(30)->Iterations(140)->Unit(benchmark::kMillisecond);
