// What saving on its own costs the main thread while a user types: bursts of
// 20 keys at 10 keys per second at the end of a 1 MB note with a file, each
// followed by a 2 s pause (the save comes 1.5 s into it), with auto-save on
// and off. The figure is the main thread's processor time over the bursts
// and pauses (the saves, their results and the file watch included) per key
// typed; the writes themselves run on the save worker. The window shows the
// editor alone: the preview's renders, the same either way, would drown the
// difference in their own noise.
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "window/DocumentAutoSave.h"
#include "window/MainWindowView.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int megabyte = 1024 * 1024;
constexpr int keysPerBurst = 20;
constexpr int keyIntervalMs = 100;
constexpr int pauseAfterBurstMs = 2000;

// Runs the event loop for `ms` of wall time, as it runs between keys: it
// sleeps while nothing happens (processEvents with a time would spin).
void idleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Argument: auto-save on (1) or off (0).
void BM_TypingWithAutoSave(benchmark::State &state)
{
    const bool autoSave = state.range(0) != 0;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("note.md"));
    const QByteArray text = makeGfmText(megabyte);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            state.SkipWithError("cannot write the note");
            return;
        }
    }
    WindowSettings settings;
    settings.viewModeRawValue = QStringLiteral("editor");
    auto window = std::make_unique<MainWindowView>(MainWindowView::Document{path, QString::fromUtf8(text)}, settings);
    window->resize(1200, 800);
    window->show();
    waitFor([&] { return window->editorCoordinator() != nullptr; }, 10000);
    window->autoSave()->setEnabled(autoSave);
    HighlightingTextView *textView = window->editorCoordinator()->textView();
    textView->setFocus();
    textView->moveCursor(QTextCursor::End);
    idleFor(500);

    static const QString words = QStringLiteral("the quick brown fox jumps over the lazy dog ");
    qint64 cpuNs = 0;
    int keys = 0;
    for (auto _ : state) {
        const qint64 start = threadCpuNs();
        for (int i = 0; i < keysPerBurst; ++i) {
            sendTypedKey(textView, words.at(keys++ % words.size()));
            idleFor(keyIntervalMs);
        }
        idleFor(pauseAfterBurstMs);
        cpuNs += threadCpuNs() - start;
    }
    state.counters["cpu_ms_per_key"] = double(cpuNs) / 1e6 / double(keys);
    // The note on disk holds what was typed exactly when auto-save is on.
    QFile file(path);
    const bool saved = file.open(QIODevice::ReadOnly) && file.readAll().size() > text.size();
    state.counters["saved"] = saved ? 1 : 0;
}

} // namespace

BENCHMARK(BM_TypingWithAutoSave)
    ->ArgNames({"autosave"})
    ->Arg(0)
    ->Arg(1)
    ->Iterations(15)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
