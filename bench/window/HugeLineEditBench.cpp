// Edits of a note that is one line of 3 MB of words, in the document window
// as a user makes them: Ctrl+V of a few words from the clipboard, Ctrl+Z,
// Delete and Backspace, half way through the line, one every few hundred
// milliseconds. Everything the window does about an edit runs as it would:
// the undo stack, the status bar, the colouring, the outline, find, the
// statistics and the preview. Two figures per edit: the key's own time (from
// the key to the idle loop, painting included) and the longest the main thread
// was busy in the pauses after it, which is how long a key that came then
// would have waited before its own.
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "window/MainWindowView.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QTextDocument>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

// A line of plain words drawn at random (see the editor's benchmarks: a
// repeating line breaks unlike a written one after an edit).
QString hugeLine()
{
    static const char *const words[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog",
                                        "markdown", "editor", "preview", "lorem", "ipsum", "dolor", "sit", "amet"};
    QRandomGenerator random(7);
    QString line;
    line.reserve(3000000);
    while (line.size() < 3000000 - 10) {
        line += QLatin1String(words[random.bounded(int(std::size(words)))]);
        line += QLatin1Char(' ');
    }
    line += QLatin1Char('.');
    return line;
}

// Runs the event loop for `ms`, keeping the longest time it was not free
// (a 1 ms probe timer's longest gap).
qint64 restMeasuringStalls(int ms)
{
    QElapsedTimer sinceProbe;
    sinceProbe.start();
    qint64 longest = 0;
    QTimer probe;
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceProbe.nsecsElapsed());
        sinceProbe.restart();
    });
    probe.start();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return std::max(longest, sinceProbe.nsecsElapsed());
}

enum class Edit { Paste, Undo, Delete, Backspace };

void editsInWindow(benchmark::State &state, Edit edit)
{
    MainWindowView::Document document;
    document.filePath = QStringLiteral("/tmp/huge-line-edit-bench.md");
    document.content = hugeLine();
    auto window = std::make_unique<MainWindowView>(document, WindowSettings{});
    window->resize(1400, 900);
    window->show();
    waitFor([&] { return window->editorCoordinator() != nullptr; });
    HighlightingTextView *textView = window->editorCoordinator()->textView();
    textView->setFocus();
    QTextCursor cursor = textView->textCursor();
    const QString text = textView->documentText();
    cursor.setPosition(int(text.indexOf(QLatin1Char(' '), text.size() / 2)) + 1);
    textView->setTextCursor(cursor);
    textView->ensureCursorVisible();
    // The window settles: the first layout, colouring and preview.
    restMeasuringStalls(3000);
    QApplication::clipboard()->setText(QStringLiteral("pasted words"));
    QTextDocument *textDocument = textView->document();
    if (edit == Edit::Undo) {
        // Something to undo for every iteration, each its own step.
        for (int i = 0; i < int(state.max_iterations) + 1; ++i) {
            QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
            QApplication::sendEvent(textView, &paste);
            QTextCursor moved = textView->textCursor();
            moved.movePosition(QTextCursor::Left);
            textView->setTextCursor(moved);
        }
        restMeasuringStalls(3000);
    }
    const int key = edit == Edit::Paste ? Qt::Key_V
                    : edit == Edit::Undo ? Qt::Key_Z
                    : edit == Edit::Delete ? Qt::Key_Delete
                                           : Qt::Key_Backspace;
    const Qt::KeyboardModifiers modifiers = edit == Edit::Paste || edit == Edit::Undo ? Qt::ControlModifier : Qt::NoModifier;
    qint64 longestKeyNs = 0;
    qint64 longestStallNs = 0;
    qint64 cpuNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const qint64 cpuStart = threadCpuNs();
        const int revision = textDocument->revision();
        QCoreApplication::postEvent(textView, new QKeyEvent(QEvent::KeyPress, key, modifiers));
        QCoreApplication::postEvent(textView, new QKeyEvent(QEvent::KeyRelease, key, modifiers));
        waitFor([&] { return textDocument->revision() != revision; });
        QCoreApplication::processEvents();
        const qint64 keyNs = timer.nsecsElapsed();
        cpuNs += threadCpuNs() - cpuStart;
        longestKeyNs = std::max(longestKeyNs, keyNs);
        state.SetIterationTime(double(keyNs) / 1e9);
        // A user's pause between edits, long enough for what waits for one.
        longestStallNs = std::max(longestStallNs, restMeasuringStalls(700));
    }
    state.counters["cpu_ms_per_key"] = double(cpuNs) / 1e6 / double(state.iterations());
    state.counters["longest_key_ms"] = double(longestKeyNs) / 1e6;
    state.counters["longest_stall_after_ms"] = double(longestStallNs) / 1e6;
}

void BM_PasteIn3MBLineInWindow(benchmark::State &state)
{
    editsInWindow(state, Edit::Paste);
}
void BM_UndoIn3MBLineInWindow(benchmark::State &state)
{
    editsInWindow(state, Edit::Undo);
}
void BM_DeleteIn3MBLineInWindow(benchmark::State &state)
{
    editsInWindow(state, Edit::Delete);
}
void BM_BackspaceIn3MBLineInWindow(benchmark::State &state)
{
    editsInWindow(state, Edit::Backspace);
}

} // namespace

BENCHMARK(BM_PasteIn3MBLineInWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoIn3MBLineInWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteIn3MBLineInWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackspaceIn3MBLineInWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
