// The document window's own cost of one edit on a 1 MB document: what runs
// on the main thread from the editor's change callback on (edited mark,
// hand-over to the view model, template-picker rule, title, PDF request),
// with the editor's own work and the render left out. The view model's part
// of the hand-over is measured on its own as well, so the window's share
// can be read as the difference.
#include "editor/MarkdownEditorView.h"
#include "preview/DocumentViewModel.h"
#include "window/MainWindowView.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int documentBytes = 1024 * 1024;

std::unique_ptr<MainWindowView> shownWindow(bool untitled)
{
    MainWindowView::Document document;
    document.content = QString::fromUtf8(makeGfmText(documentBytes));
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

// Two texts that differ in their last character, as typing at the end does:
// the comparisons along the way see the whole text.
struct Keystrokes
{
    QString a;
    QString b;
    explicit Keystrokes(const QString &base)
        : a(base + QLatin1Char('a'))
        , b(base + QLatin1Char('b'))
    {
    }
};

void windowHandlers(benchmark::State &state, bool untitled)
{
    auto window = shownWindow(untitled);
    const auto &onContentChange = window->editor()->callbacks().onContentChange;
    Keystrokes keys(window->text());
    bool flip = false;
    for (auto _ : state) {
        onContentChange(flip ? keys.a : keys.b);
        flip = !flip;
    }
    state.SetLabel(untitled ? "untitled" : "saved file");
}

void viewModelHandOver(benchmark::State &state)
{
    auto window = shownWindow(false);
    DocumentViewModel *model = window->viewModel();
    Keystrokes keys(window->text());
    bool flip = false;
    for (auto _ : state) {
        model->updateContent(flip ? keys.a : keys.b);
        flip = !flip;
    }
}

} // namespace

BENCHMARK_CAPTURE(windowHandlers, saved, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(windowHandlers, untitled, true)->Unit(benchmark::kMicrosecond);
BENCHMARK(viewModelHandOver)->Unit(benchmark::kMicrosecond);
