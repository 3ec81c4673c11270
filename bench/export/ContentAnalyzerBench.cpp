// The layout analysis runs on the main thread as the export dialog opens, so
// it must stay well under a frame budget on large documents. Parsing is done
// once outside the timing.
#include "BenchSupport.h"
#include "document/MarkdownParser.h"
#include "export/ContentAnalyzer.h"
#include "export/settings/ExportSettings.h"

#include <benchmark/benchmark.h>

static void BM_Analyze1MB(benchmark::State &state)
{
    const QString text = QString::fromUtf8(makeGfmText(1024 * 1024, true));
    const MarkdownAST ast = MarkdownParser().parse(text);
    const ContentAnalyzer analyzer;
    for (auto _ : state) {
        ContentAnalysis analysis = analyzer.analyze(ast, ExportSettings::defaults());
        benchmark::DoNotOptimize(analysis.estimatedPageCount);
    }
    state.counters["documentKB"] = double(text.toUtf8().size()) / 1024.0;
}
BENCHMARK(BM_Analyze1MB)->Unit(benchmark::kMillisecond);
