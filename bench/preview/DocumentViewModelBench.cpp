// Edit to rendered page of the document view model, and the main thread's
// share of it: the call that hands in the text, the dispatch of the render
// when the debounce fires, and applying the finished page (and statistics).
// The debounce itself is skipped with flush().
#include "document/HTMLRenderer.h"
#include "document/MarkdownParser.h"
#include "preview/DocumentStatistics.h"
#include "preview/DocumentViewModel.h"
#include "preview/ImageReferences.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

std::unique_ptr<DocumentViewModel> makeModel()
{
    return std::make_unique<DocumentViewModel>(std::make_unique<MarkdownParser>(), std::make_unique<HTMLRenderer>());
}

// Waits without using the main thread's processor time.
void waitFor(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_EditToRenderedPage(benchmark::State &state)
{
    const QString base = QString::fromUtf8(makeGfmText(int(state.range(0)), true));
    auto model = makeModel();
    model->updateContent(base);
    model->flushPendingRender();
    waitFor([&] { return !model->isRendering(); });

    double updateMs = 0;
    double dispatchMs = 0;
    double applyMs = 0;
    int edit = 0;
    for (auto _ : state) {
        const QString text = base + QStringLiteral("\n\nEdit number %1.\n").arg(++edit);
        double cpu = threadCpuMs();
        model->updateContent(text);
        updateMs += threadCpuMs() - cpu;
        cpu = threadCpuMs();
        model->flushPendingRender();
        dispatchMs += threadCpuMs() - cpu;
        // The wait also runs the event that applies the page.
        cpu = threadCpuMs();
        waitFor([&] { return !model->isRendering(); });
        applyMs += threadCpuMs() - cpu;
    }
    const double edits = double(state.iterations());
    state.counters["main_ms_per_edit"] = (updateMs + dispatchMs + applyMs) / edits;
    state.counters["update_ms"] = updateMs / edits;
    state.counters["dispatch_ms"] = dispatchMs / edits;
    state.counters["apply_ms"] = applyMs / edits;
    state.counters["page_bytes"] = double(model->renderedHTML().size() * 2);
}
BENCHMARK(BM_EditToRenderedPage)->Arg(100 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EditMainThreadStatistics(benchmark::State &state)
{
    const QString base = QString::fromUtf8(makeGfmText(int(state.range(0)), true));
    auto model = makeModel();
    int counts = 0;
    QObject::connect(model.get(), &DocumentViewModel::statisticsChanged, model.get(), [&counts] { ++counts; });
    double mainThreadMs = 0;
    int edit = 0;
    for (auto _ : state) {
        const QString text = base + QStringLiteral(" %1").arg(++edit);
        const int countsBefore = counts;
        const double cpuBefore = threadCpuMs();
        model->updateContent(text);
        model->flushPendingStatistics();
        mainThreadMs += threadCpuMs() - cpuBefore;
        const double cpuWaitBefore = threadCpuMs();
        waitFor([&] { return counts > countsBefore; });
        mainThreadMs += threadCpuMs() - cpuWaitBefore;
        model->flushPendingRender();
        waitFor([&] { return !model->isRendering(); });
    }
    state.counters["main_thread_ms_per_count"] = mainThreadMs / double(state.iterations());
}
BENCHMARK(BM_EditMainThreadStatistics)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Statistics(benchmark::State &state)
{
    const QString text = QString::fromUtf8(makeGfmText(int(state.range(0)), true));
    for (auto _ : state)
        benchmark::DoNotOptimize(DocumentStatistics(text));
}
BENCHMARK(BM_Statistics)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);

// The count and the image scan a text's statistics run with, over one
// unbroken line of words, emphasis, code and links.
void BM_StatisticsOfOneLongLine(benchmark::State &state)
{
    const QString text = QString::fromUtf8(makeLinkLine(int(state.range(0))));
    double statisticsMs = 0;
    double imagesMs = 0;
    for (auto _ : state) {
        const double start = threadCpuMs();
        benchmark::DoNotOptimize(DocumentStatistics(text));
        const double counted = threadCpuMs();
        benchmark::DoNotOptimize(ImageReferences::scan(text));
        statisticsMs += counted - start;
        imagesMs += threadCpuMs() - counted;
    }
    state.counters["statistics_ms"] = statisticsMs / double(state.iterations());
    state.counters["images_ms"] = imagesMs / double(state.iterations());
}
BENCHMARK(BM_StatisticsOfOneLongLine)->Arg(300 * 1000)->Arg(3000 * 1000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
