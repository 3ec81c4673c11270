// A note that is one line of 3 MB of words, links, emphasis, strong text and
// code (a text never broken into lines): the render of its page when it is
// opened, and after one character typed into the middle of the line (what
// runs once the user pauses), from handing the text to the document view
// model to the finished page, with the render debounce skipped.
#include "document/HTMLRenderer.h"
#include "document/MarkdownParser.h"
#include "preview/DocumentViewModel.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

namespace {

constexpr int lineBytes = 3000 * 1000;

std::unique_ptr<DocumentViewModel> makeModel()
{
    return std::make_unique<DocumentViewModel>(std::make_unique<MarkdownParser>(), std::make_unique<HTMLRenderer>());
}

// Waits without using the main thread's processor time (the render runs on
// a thread of its own, and its end is an event).
void waitUntilRendered(DocumentViewModel &model)
{
    while (model.isRendering())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_LinkLineFirstRender(benchmark::State &state)
{
    const QString note = QString::fromUtf8(makeLinkLine(int(state.range(0))));
    for (auto _ : state) {
        auto model = makeModel();
        model->updateContent(note);
        model->flushPendingRender();
        waitUntilRendered(*model);
        state.counters["page_bytes"] = double(model->renderedHTML().size() * 2);
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LinkLineFirstRender)
    ->Arg(300 * 1000)
    ->Arg(lineBytes)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The worst such a line can do to the parts it is parsed in: a star that
// opens emphasis and is never closed every few thousand characters, so that
// no part finds everything closed again and each runs to the longest a part
// may be.
void BM_LinkLineStrayStarsFirstRender(benchmark::State &state)
{
    QString note = QString::fromUtf8(makeLinkLine(int(state.range(0))));
    for (qsizetype at = note.indexOf(QLatin1String(" lorem ")); at >= 0;
         at = note.indexOf(QLatin1String(" lorem "), at + 4000))
        note[at + 1] = QLatin1Char('*');
    for (auto _ : state) {
        auto model = makeModel();
        model->updateContent(note);
        model->flushPendingRender();
        waitUntilRendered(*model);
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LinkLineStrayStarsFirstRender)
    ->Arg(lineBytes)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_LinkLineRenderAfterTypedCharacter(benchmark::State &state)
{
    QString text = QString::fromUtf8(makeLinkLine(int(state.range(0))));
    auto model = makeModel();
    model->updateContent(text);
    model->flushPendingRender();
    waitUntilRendered(*model);

    // A word's letter in the middle of the line, typed and then taken back,
    // so every edit starts from the same text.
    const qsizetype at = text.indexOf(QLatin1String(" lorem "), text.size() / 2) + 3;
    int edit = 0;
    for (auto _ : state) {
        if (++edit % 2)
            text.insert(at, QLatin1Char('x'));
        else
            text.remove(at, 1);
        model->updateContent(text);
        model->flushPendingRender();
        waitUntilRendered(*model);
    }
    state.counters["page_bytes"] = double(model->renderedHTML().size() * 2);
}
BENCHMARK(BM_LinkLineRenderAfterTypedCharacter)
    ->Arg(300 * 1000)
    ->Arg(lineBytes)
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
