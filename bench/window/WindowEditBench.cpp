// The document window's main-thread cost of one key typed at the end of a
// 1 MB document (and of a 4 MB one: a key's cost must not grow with the
// text): the editor's own work, the edited mark, the view model told, the
// template-picker rule, the title and the PDF request, as a user's key
// reaches them (with the window's pending events run after each key, as the
// event loop would between keys). The renders and counts are debounced past
// the burst and left out. The view model's hand-over of a whole text (a file
// opened, a template) is measured on its own.
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "preview/DocumentViewModel.h"
#include "window/MainWindowView.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int megabyte = 1024 * 1024;

std::unique_ptr<MainWindowView> shownWindow(bool untitled, int bytes = megabyte)
{
    MainWindowView::Document document;
    document.content = QString::fromUtf8(makeGfmText(bytes));
    if (!untitled)
        document.filePath = QStringLiteral("/tmp/window-edit-bench.md");
    auto window = std::make_unique<MainWindowView>(document, WindowSettings{});
    window->resize(1200, 800);
    window->show();
    QElapsedTimer wait;
    wait.start();
    while (!window->editorCoordinator() && wait.elapsed() < 10000)
        QApplication::processEvents();
    return window;
}

// Arguments: untitled, document size in MB.
void BM_KeyInWindow(benchmark::State &state)
{
    const bool untitled = state.range(0) != 0;
    auto window = shownWindow(untitled, int(state.range(1)) * megabyte);
    HighlightingTextView *textView = window->editorCoordinator()->textView();
    textView->setFocus();
    textView->moveCursor(QTextCursor::End);
    textView->ensureCursorVisible();
    QApplication::processEvents();

    static const QString words = QStringLiteral("the quick brown fox jumps over the lazy dog ");
    qint64 cpuNs = 0;
    int keys = 0;
    for (auto _ : state) {
        const qint64 start = threadCpuNs();
        sendTypedKey(textView, words.at(keys++ % words.size()));
        QApplication::processEvents();
        QApplication::processEvents();
        cpuNs += threadCpuNs() - start;
    }
    state.counters["cpu_ms_per_key"] = double(cpuNs) / 1e6 / double(keys);
}

// What the first reader after a key pays (the render, the count, a save):
// the editor's text read once.
void BM_TextReadAfterKey(benchmark::State &state)
{
    auto window = shownWindow(false);
    HighlightingTextView *textView = window->editorCoordinator()->textView();
    textView->moveCursor(QTextCursor::End);
    int keys = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sendTypedKey(textView, QLatin1Char(keys++ % 2 ? 'a' : 'b'));
        state.ResumeTiming();
        benchmark::DoNotOptimize(window->text());
    }
}

// Two texts that differ in their last character, as typing at the end does:
// the comparisons along the way see the whole text.
void viewModelHandOver(benchmark::State &state)
{
    auto window = shownWindow(false);
    DocumentViewModel *model = window->viewModel();
    const QString a = window->text() + QLatin1Char('a');
    const QString b = window->text() + QLatin1Char('b');
    bool flip = false;
    for (auto _ : state) {
        model->updateContent(flip ? a : b);
        flip = !flip;
    }
}

} // namespace

BENCHMARK(BM_KeyInWindow)
    ->ArgNames({"untitled", "MB"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 4})
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextReadAfterKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(viewModelHandOver)->Unit(benchmark::kMicrosecond);
