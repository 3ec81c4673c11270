// Edits of a note that is one line of 3 MB of words, in the document window
// as a user makes them: Ctrl+V of a few words from the clipboard, Ctrl+Z,
// Delete and Backspace, half way through the line, one a second. Everything
// the window does about an edit runs as it would: the undo stack, the status
// bar, the colouring, the outline, find, the statistics and the preview.
// A key's time runs from the moment it was due (one second after the last
// one was due) until it was handled and the editor has been painted again,
// so work the window left for later (a layout when typing pauses, a timer)
// that is still running when the key is due counts in it, as it does on a
// user's screen. Also: the longest the main thread was busy in the pauses
// between keys, which is how long a key that came then would have waited.
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "window/MainWindowView.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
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

// Counts the paints of a widget.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget *widget)
    {
        widget->installEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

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
    const QKeyCombination key = keyOf(edit);
    const PaintCount painted(textView->viewport());
    constexpr qint64 secondNs = 1000000000;
    qint64 longestNs = 0;
    qint64 longestStallNs = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 dueNs = 0;
    for (auto _ : state) {
        // A user's pause until the key is due, long enough for what waits for one.
        dueNs += secondNs;
        longestStallNs = std::max(longestStallNs, restMeasuringStalls(int((dueNs - clock.nsecsElapsed()) / 1000000)));
        const int revision = textDocument->revision();
        const int paintsBefore = painted.paints;
        QCoreApplication::postEvent(textView, new QKeyEvent(QEvent::KeyPress, key.key(), key.keyboardModifiers()));
        QCoreApplication::postEvent(textView, new QKeyEvent(QEvent::KeyRelease, key.key(), key.keyboardModifiers()));
        waitFor([&] { return textDocument->revision() != revision; });
        waitFor([&] { return painted.paints > paintsBefore; }, 1000);
        const qint64 shownNs = clock.nsecsElapsed() - dueNs;
        longestNs = std::max(longestNs, shownNs);
        state.SetIterationTime(double(shownNs) / 1e9);
    }
    state.counters["longest_key_ms"] = double(longestNs) / 1e6;
    state.counters["longest_stall_between_ms"] = double(longestStallNs) / 1e6;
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

BENCHMARK(BM_PasteIn3MBLineInWindow)->UseManualTime()->Iterations(12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoIn3MBLineInWindow)->UseManualTime()->Iterations(12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteIn3MBLineInWindow)->UseManualTime()->Iterations(12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackspaceIn3MBLineInWindow)->UseManualTime()->Iterations(12)->Unit(benchmark::kMillisecond);
