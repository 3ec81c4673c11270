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
#include <QTextDocument>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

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

void editsInWindow(benchmark::State &state, KeyEdit edit)
{
    MainWindowView::Document document;
    document.filePath = QStringLiteral("/tmp/huge-line-edit-bench.md");
    document.content = makeWordLine(3000000);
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
    if (edit == KeyEdit::Undo) {
        // Something to undo for every iteration, each its own step.
        pasteUndoSteps(textView, qint64(state.max_iterations) + 1);
        restMeasuringStalls(3000);
    }
    const PostedKeys keys{keyOf(edit), {}, 1, true};
    PostedKeyTimer timer(state);
    qint64 longestStallNs = 0;
    for (auto _ : state) {
        const int revision = textDocument->revision();
        timer.time(textView, keys, [&] { return textDocument->revision() != revision; });
        // A user's pause between edits, long enough for what waits for one.
        longestStallNs = std::max(longestStallNs, restMeasuringStalls(700));
    }
    timer.report("longest_key_ms");
    state.counters["longest_stall_after_ms"] = double(longestStallNs) / 1e6;
}

void BM_PasteIn3MBLineInWindow(benchmark::State &state)
{
    editsInWindow(state, KeyEdit::Paste);
}
void BM_UndoIn3MBLineInWindow(benchmark::State &state)
{
    editsInWindow(state, KeyEdit::Undo);
}
void BM_DeleteIn3MBLineInWindow(benchmark::State &state)
{
    editsInWindow(state, KeyEdit::Delete);
}
void BM_BackspaceIn3MBLineInWindow(benchmark::State &state)
{
    editsInWindow(state, KeyEdit::Backspace);
}

} // namespace

BENCHMARK(BM_PasteIn3MBLineInWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoIn3MBLineInWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteIn3MBLineInWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackspaceIn3MBLineInWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
