// A note that is one line of 3 MB of words, links, emphasis, strong text and
// code, in the document window as the user meets it: from opening it to its
// preview drawn, and from a character typed into the middle of the line to
// the updated preview drawn: three keys at a typist's pace, timed from the
// last (the preview of such a note waits for a pause in the typing, which is
// part of the figure). "Drawn" is two animation frames
// of the page after it reported the page shown: the engine has laid it out
// and painted it by then.
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "preview/DocumentViewModel.h"
#include "preview/PreviewInputGate.h"
#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewPaneView.h"
#include "preview/PreviewWebPage.h"
#include "window/MainWindowView.h"
#include "window/PreviewPane.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWebEngineScript>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int lineBytes = 3000 * 1000;
constexpr int timeoutMs = 600000;

const QString &note()
{
    static const QString text = QString::fromUtf8(makeLinkLine(lineBytes));
    return text;
}

bool waitUntil(const std::function<bool()> &done)
{
    QElapsedTimer wait;
    wait.start();
    while (!done()) {
        if (wait.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Waits for two animation frames of the page shown.
bool waitUntilDrawn(PreviewPaneCoordinator *coordinator)
{
    static int frame = 0;
    const int asked = ++frame;
    coordinator->page()->runJavaScript(
        QStringLiteral("requestAnimationFrame(() => requestAnimationFrame(() => { window.tpBenchFrame = %1; }));")
            .arg(asked),
        QWebEngineScript::ApplicationWorld);
    bool drawn = false;
    return waitUntil([&] {
        if (drawn)
            return true;
        bool answered = false;
        coordinator->page()->runJavaScript(QStringLiteral("window.tpBenchFrame"), QWebEngineScript::ApplicationWorld,
                                           [&](const QVariant &value) {
                                               drawn = value.toInt() == asked;
                                               answered = true;
                                           });
        QElapsedTimer wait;
        wait.start();
        while (!answered && wait.elapsed() < timeoutMs)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        if (!drawn)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return drawn;
    });
}

// Runs the event loop for `ms`.
void rest(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

struct Opened
{
    std::unique_ptr<MainWindowView> window;
    PreviewPaneCoordinator *coordinator = nullptr;
    int pages = 0;   // pages published by the view model
    int updates = 0; // pages that reached the view
    qint64 renderedAt = -1;
    qint64 shownAt = -1;
};

// Opens the note in a window and waits until its preview is drawn; the times
// are from `clock`'s start.
std::unique_ptr<Opened> openNote(const QElapsedTimer &clock)
{
    auto opened = std::make_unique<Opened>();
    MainWindowView::Document document;
    document.filePath = QStringLiteral("/tmp/link-line-bench.md");
    document.content = note();
    opened->window = std::make_unique<MainWindowView>(document, WindowSettings{});
    Opened *o = opened.get();
    QObject::connect(o->window->viewModel(), &DocumentViewModel::renderedHTMLChanged, o->window.get(), [o, &clock] {
        ++o->pages;
        o->renderedAt = clock.elapsed();
    });
    o->coordinator = o->window->previewPane()->webPreview()->coordinator();
    // The window shows a page of its own before the note's is rendered.
    QObject::connect(o->coordinator, &PreviewPaneCoordinator::pageUpdated, o->window.get(), [o, &clock] {
        if (o->coordinator->lastHTML().size() < note().size())
            return;
        ++o->updates;
        o->shownAt = clock.elapsed();
    });
    o->window->resize(1400, 900);
    o->window->show();
    if (!waitUntil([o] { return o->updates > 0 && !o->coordinator->isLoadingContent(); })
        || !waitUntilDrawn(o->coordinator))
        return nullptr;
    return opened;
}

void BM_LinkLineOpenedToDrawn(benchmark::State &state)
{
    double renderMs = 0;
    double shownMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<Opened> opened = openNote(clock);
        if (!opened) {
            state.SkipWithError("the preview was not drawn");
            return;
        }
        const qint64 drawn = clock.elapsed();
        renderMs += opened->renderedAt;
        shownMs += opened->shownAt;
        state.SetIterationTime(drawn / 1e3);
        state.PauseTiming();
        opened.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    const double runs = double(state.iterations());
    state.counters["rendered_ms"] = renderMs / runs;
    state.counters["shown_ms"] = shownMs / runs;
}
BENCHMARK(BM_LinkLineOpenedToDrawn)->Iterations(2)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_LinkLineTypedToDrawn(benchmark::State &state)
{
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<Opened> opened = openNote(clock);
    if (!opened) {
        state.SkipWithError("the preview was not drawn");
        return;
    }
    HighlightingTextView *textView = opened->window->editorCoordinator()->textView();
    textView->setFocus();
    QTextCursor cursor = textView->textCursor();
    cursor.setPosition(int(note().indexOf(QLatin1String(" lorem "), note().size() / 2) + 3));
    textView->setTextCursor(cursor);
    textView->ensureCursorVisible();
    // Let the window settle after moving the view.
    rest(3000);

    double renderMs = 0;
    double shownMs = 0;
    int keys = 0;
    for (auto _ : state) {
        // A few keys at a typist's pace, then the pause: timed from the last key.
        state.PauseTiming();
        rest(2000);
        const int pages = opened->pages;
        const int updates = opened->updates;
        for (int i = 0; i < 2; ++i) {
            sendTypedKey(textView, QLatin1Char(keys++ % 2 ? 'a' : 'e'));
            rest(150);
        }
        state.ResumeTiming();
        clock.restart();
        sendTypedKey(textView, QLatin1Char(keys++ % 2 ? 'a' : 'e'));
        if (!waitUntil([&] { return opened->updates > updates && opened->pages > pages; })
            || !waitUntilDrawn(opened->coordinator)) {
            state.SkipWithError("the preview was not updated");
            return;
        }
        const qint64 drawn = clock.elapsed();
        renderMs += opened->renderedAt;
        shownMs += opened->shownAt;
        state.SetIterationTime(drawn / 1e3);
    }
    const double keysTyped = double(state.iterations());
    state.counters["rendered_ms"] = renderMs / keysTyped;
    state.counters["shown_ms"] = shownMs / keysTyped;
}
BENCHMARK(BM_LinkLineTypedToDrawn)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
