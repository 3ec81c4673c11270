// The editor under load: keystrokes in a 1 MB document with colouring on and
// at the end of a 3 MB line, the whole-text colouring pass (worker part and
// the main-thread part that lays the result over the text), 100 KB and 1 MB,
// and the colouring after one edit.
#include "BenchSupport.h"

#include "editor/HighlightApplier.h"
#include "editor/HighlightingPass.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/MarkdownEditorView.h"

#include "document/CodeLanguage.h"
#include "platform/CodeHighlighter.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <ctime>
#include <iterator>

#include <benchmark/benchmark.h>


namespace {

std::unique_ptr<MarkdownEditorView> shownEditor(int bytes)
{
    auto view = std::make_unique<MarkdownEditorView>(MarkdownEditorView::Configuration{}, MarkdownEditorView::Callbacks{});
    view->resize(1000, 800);
    view->show();
    view->setContent(QString::fromUtf8(makeGfmText(bytes, true)));
    view->textView()->moveCursor(QTextCursor::Start);
    for (int i = 0; i < 40; ++i)
        view->textView()->moveCursor(QTextCursor::Down);
    QCoreApplication::processEvents();
    view->coordinator()->flushHighlighting();
    waitFor([&] { return !view->coordinator()->isHighlightingPending(); });
    return view;
}

// Main-thread time of one keystroke: the key event and the event loop run
// until it is idle (layout and painting of the changed line included).
void BM_KeystrokeIn1MBDocument(benchmark::State &state)
{
    auto view = shownEditor(1 << 20);
    QWidget *target = view->textView();
    qint64 cpuNs = 0;
    qint64 longestNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const qint64 cpuStart = threadCpuNs();
        sendTypedKey(target, u'a');
        QCoreApplication::processEvents();
        cpuNs += threadCpuNs() - cpuStart;
        longestNs = std::max(longestNs, timer.nsecsElapsed());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["cpu_ms_per_key"] = double(cpuNs) / 1e6 / double(state.iterations());
    state.counters["longest_key_ms"] = double(longestNs) / 1e6;
}
BENCHMARK(BM_KeystrokeIn1MBDocument)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// An editor showing a line of 3,000,000 characters of plain words (a text
// never broken into lines), laid out at the view's width, the caret at its end
// and one key handled.
std::unique_ptr<MarkdownEditorView> shownEditorOf3MBLine()
{
    const QString line = makeWordLine(3000000);
    auto view = std::make_unique<MarkdownEditorView>(MarkdownEditorView::Configuration{}, MarkdownEditorView::Callbacks{});
    view->resize(1000, 800);
    view->show();
    view->setContent(line);
    view->textView()->moveCursor(QTextCursor::End);
    view->textView()->setFocus();
    const QTextDocument *document = view->textView()->document();
    waitFor([&] { return document->firstBlock().layout()->lineCount() > 0; });
    const int length = document->characterCount();
    sendTypedKey(view->textView(), u'a');
    waitFor([&] { return document->characterCount() > length; });
    QCoreApplication::processEvents();
    return view;
}

// Main-thread time of keys typed at the end of a 3 MB line: the benchmark's
// argument is how many keys wait in the queue together (1: each key has the
// editor to itself), handled with the layout of the line and the painting,
// until the loop is idle. Per key.
void keysInto3MBLine(benchmark::State &state, bool middle)
{
    auto view = shownEditorOf3MBLine();
    QWidget *target = view->textView();
    if (middle) {
        // After a word half way through, shown.
        QTextCursor cursor = view->textView()->textCursor();
        const QString text = view->textView()->documentText();
        cursor.setPosition(int(text.indexOf(QLatin1Char(' '), text.size() / 2)) + 1);
        view->textView()->setTextCursor(cursor);
        view->textView()->ensureCursorVisible();
        QCoreApplication::processEvents();
    }
    const QTextDocument *document = view->textView()->document();
    const int queued = int(state.range(0));
    const PostedKeys keys{Qt::Key_A, QStringLiteral("a"), queued};
    PostedKeyTimer timer(state);
    for (auto _ : state) {
        const int length = document->characterCount();
        timer.time(target, keys, [&] { return document->characterCount() >= length + queued; });
    }
    timer.report("longest_batch_ms");
}
void BM_KeysAtEndOf3MBLine(benchmark::State &state)
{
    keysInto3MBLine(state, false);
}
BENCHMARK(BM_KeysAtEndOf3MBLine)->Arg(1)->Arg(4)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The same, half way through the line, its middle shown.
void BM_KeysInTheMiddleOf3MBLine(benchmark::State &state)
{
    keysInto3MBLine(state, true);
}
BENCHMARK(BM_KeysInTheMiddleOf3MBLine)->Arg(1)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// Main-thread time of one edit of a 3 MB line by a key other than a typed
// character, from the key to the idle loop (the line's layout and the painting
// included): Delete, Backspace, Ctrl+V of the clipboard's text or Ctrl+Z of
// such a paste, at the end of the line or half way through it, its place
// shown. Delete at the end works on the line's last screen, a few thousand
// characters before its end.
enum class LinePlace { End, Middle };
void editsIn3MBLine(benchmark::State &state, KeyEdit edit, LinePlace place, const QString &pasted = {})
{
    auto view = shownEditorOf3MBLine();
    HighlightingTextView *target = view->textView();
    if (place == LinePlace::Middle || edit == KeyEdit::Delete) {
        const QString text = target->documentText();
        const int around = place == LinePlace::Middle ? int(text.size()) / 2 : int(text.size()) - 4000;
        QTextCursor cursor = target->textCursor();
        cursor.setPosition(int(text.indexOf(QLatin1Char(' '), around)) + 1);
        target->setTextCursor(cursor);
        target->ensureCursorVisible();
        QCoreApplication::processEvents();
    }
    if (edit == KeyEdit::Paste || edit == KeyEdit::Undo)
        QApplication::clipboard()->setText(pasted);
    if (edit == KeyEdit::Undo) {
        pasteUndoSteps(target, qint64(state.max_iterations) + 1);
        QCoreApplication::processEvents();
    }
    const QTextDocument *document = target->document();
    PostedKeyTimer timer(state);
    for (auto _ : state) {
        const int length = document->characterCount();
        timer.time(target, {keyOf(edit)}, [&] { return document->characterCount() != length; });
    }
    timer.report("longest_key_ms");
}

// Words of the given length, as a user copies them from a text.
QString pastedWords(int length)
{
    static const char *const words[] = {"pasted", "words", "from", "another", "note", "of", "plain", "text"};
    QString text;
    for (int i = 0; text.size() < length; ++i)
        text += QLatin1String(words[i % std::size(words)]) + QLatin1Char(' ');
    return text.left(length);
}

void BM_DeleteAtEndOf3MBLine(benchmark::State &state)
{
    editsIn3MBLine(state, KeyEdit::Delete, LinePlace::End);
}
BENCHMARK(BM_DeleteAtEndOf3MBLine)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_DeleteInTheMiddleOf3MBLine(benchmark::State &state)
{
    editsIn3MBLine(state, KeyEdit::Delete, LinePlace::Middle);
}
BENCHMARK(BM_DeleteInTheMiddleOf3MBLine)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_BackspaceAtEndOf3MBLine(benchmark::State &state)
{
    editsIn3MBLine(state, KeyEdit::Backspace, LinePlace::End);
}
BENCHMARK(BM_BackspaceAtEndOf3MBLine)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_BackspaceInTheMiddleOf3MBLine(benchmark::State &state)
{
    editsIn3MBLine(state, KeyEdit::Backspace, LinePlace::Middle);
}
BENCHMARK(BM_BackspaceInTheMiddleOf3MBLine)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The argument is the length of the pasted text: a few words, or 4 KB.
void BM_PasteAtEndOf3MBLine(benchmark::State &state)
{
    editsIn3MBLine(state, KeyEdit::Paste, LinePlace::End, pastedWords(int(state.range(0))));
}
BENCHMARK(BM_PasteAtEndOf3MBLine)->Arg(12)->Arg(4096)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_PasteInTheMiddleOf3MBLine(benchmark::State &state)
{
    editsIn3MBLine(state, KeyEdit::Paste, LinePlace::Middle, pastedWords(int(state.range(0))));
}
BENCHMARK(BM_PasteInTheMiddleOf3MBLine)->Arg(12)->Arg(4096)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// Ctrl+Z of a paste of the argument's length, half way through the line.
void BM_UndoInTheMiddleOf3MBLine(benchmark::State &state)
{
    editsIn3MBLine(state, KeyEdit::Undo, LinePlace::Middle, pastedWords(int(state.range(0))));
}
BENCHMARK(BM_UndoInTheMiddleOf3MBLine)->Arg(12)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// Typing bursts with pauses long enough for recolouring, while a 1 ms probe
// timer measures the longest time the main thread was not free.
void BM_MainThreadStallWhileTypingIn1MBDocument(benchmark::State &state)
{
    auto view = shownEditor(1 << 20);
    QWidget *target = view->textView();
    qint64 longestGapNs = 0;
    qint64 longestBusyNs = 0;
    qint64 longestKeystrokeNs = 0;
    qint64 longestSliceNs = 0;
    qint64 passes = 0;
    for (auto _ : state) {
        QElapsedTimer sinceProbe;
        sinceProbe.start();
        qint64 cpuAtProbe = threadCpuNs();
        QTimer probe;
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 cpu = threadCpuNs();
            longestGapNs = std::max(longestGapNs, sinceProbe.nsecsElapsed());
            longestBusyNs = std::max(longestBusyNs, cpu - cpuAtProbe);
            sinceProbe.restart();
            cpuAtProbe = cpu;
        });
        probe.start();
        for (int burst = 0; burst < 5; ++burst) {
            for (int key = 0; key < 10; ++key) {
                QElapsedTimer keystroke;
                keystroke.start();
                sendTypedKey(target, u'a');
                longestKeystrokeNs = std::max(longestKeystrokeNs, keystroke.nsecsElapsed());
                QElapsedTimer pause;
                pause.start();
                while (pause.elapsed() < 50)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            }
            // A pause: the recolouring runs and is laid over the text.
            waitFor([&] { return !view->coordinator()->isHighlightingPending(); });
            longestSliceNs = std::max(longestSliceNs, view->coordinator()->longestApplySliceNs());
            ++passes;
        }
        probe.stop();
    }
    state.counters["longest_stall_ms"] = double(longestGapNs) / 1e6;
    state.counters["longest_stall_cpu_ms"] = double(longestBusyNs) / 1e6;
    state.counters["longest_key_event_ms"] = double(longestKeystrokeNs) / 1e6;
    state.counters["longest_apply_slice_ms"] = double(longestSliceNs) / 1e6;
    state.counters["passes"] = double(passes);
}
BENCHMARK(BM_MainThreadStallWhileTypingIn1MBDocument)->Iterations(1)->Unit(benchmark::kMillisecond);

// A dark highlighter and a pass request over a generated text of the
// benchmark's first argument in bytes; none (the benchmark skipped) when the
// highlighter cannot start.
std::shared_ptr<CodeHighlighter> passSetUp(benchmark::State &state, HighlightingPass::Request &request)
{
    std::shared_ptr<CodeHighlighter> highlighter(CodeHighlighter::create());
    if (!highlighter) {
        state.SkipWithError("no highlighter");
        return nullptr;
    }
    highlighter->setTheme(QStringLiteral("atom-one-dark"));
    request.text = QString::fromUtf8(makeGfmText(int(state.range(0)), true));
    request.palette = VeskThemeCSS::ColorPalette::dark();
    return highlighter;
}

// The worker part of one pass: highlighter, code blocks, patterns, swatches.
void BM_HighlightingPassOffMainThread(benchmark::State &state)
{
    HighlightingPass::Request request;
    const std::shared_ptr<CodeHighlighter> highlighter = passSetUp(state, request);
    if (!highlighter)
        return;
    const auto highlight = [&](const QString &code, const QString &language) {
        return highlighter->highlightInBackground(code, language).result();
    };
    const QString original = request.text;
    const bool cold = state.range(1) != 0;
    for (auto _ : state) {
        // Warm: one character changed, as after typing (the highlighter's
        // chunk cache answers the rest). Cold: every line changed.
        const QChar letter(char16_t(u'a' + state.iterations() % 20));
        if (cold)
            request.text = QString(original).replace(QLatin1Char('e'), letter);
        else
            request.text[int(request.text.size()) / 2] = letter;
        const HighlightingPass::Result result = HighlightingPass::run(request, highlight, normalizeCodeLanguage);
        benchmark::DoNotOptimize(result.runs.size());
    }
}
BENCHMARK(BM_HighlightingPassOffMainThread)
    ->ArgNames({"bytes", "cold"})
    ->Args({100 << 10, 0})
    ->Args({100 << 10, 1})
    ->Args({1 << 20, 0})
    ->Args({1 << 20, 1})
    ->Iterations(3)->Unit(benchmark::kMillisecond);

// One pass after a one-character edit, with the last pass to build on, as the
// editor runs it while typing: characters typed at the end of the text, or in
// the middle of it. Runs on the calling thread (its own engine, warmed first).
void BM_PassAfterOneCharacterEdit(benchmark::State &state)
{
    HighlightingPass::Request request;
    const std::shared_ptr<CodeHighlighter> highlighter = passSetUp(state, request);
    if (!highlighter)
        return;
    // Time in the highlighter (highlight.js and its cache), the rest is the pass's own.
    qint64 highlighterNs = 0;
    const auto highlight = [&](const QString &code, const QString &language) {
        QElapsedTimer timer;
        timer.start();
        auto coloured = highlighter->highlight(code, language);
        highlighterNs += timer.nsecsElapsed();
        return coloured;
    };
    // What the document highlighter is asked to colour again per pass.
    qint64 chunkCharacters = 0;
    qint64 chunks = 0;
    const auto highlightDocument = [&](const QString &text, const QString &language, const QString &state) {
        chunkCharacters += text.size();
        ++chunks;
        QElapsedTimer timer;
        timer.start();
        auto coloured = highlighter->highlightChunk(text, language, state);
        highlighterNs += timer.nsecsElapsed();
        return coloured;
    };
    auto previous = std::make_shared<const HighlightingPass::Result>(
        HighlightingPass::run(request, highlight, highlightDocument, normalizeCodeLanguage));
    chunkCharacters = chunks = highlighterNs = 0;
    const bool atEnd = state.range(1) == 0;
    int position = atEnd ? int(request.text.size()) : int(request.text.size()) / 2;
    for (auto _ : state) {
        // The editor hands over a text of its own, not one shared with the last pass.
        state.PauseTiming();
        request.text = QString(request.text.constData(), request.text.size());
        request.text.insert(position, QLatin1Char(char(u'a' + state.iterations() % 20)));
        // As the editor hands it over: the request is the last pass's only
        // holder, and tells where the text changed.
        request.changed = TextRange{position++, 1};
        request.previous = std::move(previous);
        state.ResumeTiming();
        previous = std::make_shared<const HighlightingPass::Result>(
            HighlightingPass::run(request, highlight, highlightDocument, normalizeCodeLanguage));
        request.previous.reset();
        benchmark::DoNotOptimize(previous->runs.size());
    }
    state.counters["chunk_characters"] = double(chunkCharacters) / double(state.iterations());
    state.counters["chunks"] = double(chunks) / double(state.iterations());
    state.counters["highlighter_ms"] = double(highlighterNs) / 1e6 / double(state.iterations());
}
BENCHMARK(BM_PassAfterOneCharacterEdit)
    ->ArgNames({"bytes", "middle"})
    ->Args({100 << 10, 0})
    ->Args({1 << 20, 0})
    ->Args({1 << 20, 1})
    ->Iterations(200)->Unit(benchmark::kMillisecond);

// The main-thread part of one pass: laying a result over every block.
void BM_HighlightingPassOnMainThread(benchmark::State &state)
{
    auto view = shownEditor(int(state.range(0)));
    const std::shared_ptr<CodeHighlighter> highlighter(CodeHighlighter::create());
    highlighter->setTheme(QStringLiteral("atom-one-dark"));
    HighlightingPass::Request request;
    request.text = view->textView()->documentText();
    request.palette = VeskThemeCSS::ColorPalette::dark();
    const auto result = std::make_shared<const HighlightingPass::Result>(HighlightingPass::run(
        request, [&](const QString &code, const QString &language) { return highlighter->highlightInBackground(code, language).result(); },
        normalizeCodeLanguage));
    HighlightApplier applier(view->textView());
    qint64 longest = 0;
    for (auto _ : state) {
        applier.cancel(); // over every block again, not only what changed
        applier.apply(result, [] { return true; });
        applier.finishNow();
        QCoreApplication::processEvents();
        longest = std::max(longest, applier.longestSliceNs());
    }
    state.counters["longest_slice_ms"] = double(longest) / 1e6;
}
BENCHMARK(BM_HighlightingPassOnMainThread)->Arg(100 << 10)->Arg(1 << 20)->Iterations(3)->Unit(benchmark::kMillisecond);

qint64 processCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// One key typed at the end of the document, then its colouring from the start
// of the pass to the coloured text: wall time, the main thread's processor time
// (the text handed over, the result laid over the text) and everything else's
// (the pass on its workers).
void BM_ColouringAfterEditAtEnd(benchmark::State &state)
{
    auto view = shownEditor(int(state.range(0)));
    HighlightingTextView *textView = view->textView();
    textView->moveCursor(QTextCursor::End);
    textView->ensureCursorVisible();
    QCoreApplication::processEvents();
    qint64 mainNs = 0;
    qint64 workerNs = 0;
    for (auto _ : state) {
        sendTypedKey(textView, u'a');
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        const qint64 processStart = processCpuNs();
        const qint64 mainStart = threadCpuNs();
        view->coordinator()->flushHighlighting();
        // Sleeps between events (the pass's end, the slices), so the main
        // thread's time is its own work, not waiting.
        QTimer guard;
        guard.start(50);
        while (view->coordinator()->isHighlightingPending())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const qint64 main = threadCpuNs() - mainStart;
        mainNs += main;
        workerNs += processCpuNs() - processStart - main;
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["main_cpu_ms"] = double(mainNs) / 1e6 / double(state.iterations());
    state.counters["worker_cpu_ms"] = double(workerNs) / 1e6 / double(state.iterations());
}
BENCHMARK(BM_ColouringAfterEditAtEnd)
    ->ArgNames({"bytes"})
    ->Arg(100 << 10)
    ->Arg(1 << 20)
    ->UseManualTime()
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

} // namespace
