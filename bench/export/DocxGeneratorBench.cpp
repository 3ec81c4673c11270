// Word export of a large document without diagrams: the XML parts and the
// deflated archive, as a run builds them on its worker thread.
#include "BenchSupport.h"
#include "document/MarkdownParser.h"
#include "document/ThemeManager.h"
#include "export/DOCXGenerator.h"
#include "export/settings/ExportSettings.h"

#include <benchmark/benchmark.h>

static void BM_DocxGenerate1MB(benchmark::State &state)
{
    const QString text = QString::fromUtf8(makeGfmText(1024 * 1024, true));
    const MarkdownAST ast = MarkdownParser().parse(text);
    qint64 packageBytes = 0;
    for (auto _ : state) {
        const ExportResult result = DOCXGenerator::buildPackage(ast, ThemeManager::defaultTheme(),
                                                                ExportSettings::defaults(), {},
                                                                QDateTime::currentDateTimeUtc());
        packageBytes = result.hasBytes() ? result.bytes().size() : -1;
        benchmark::DoNotOptimize(packageBytes);
    }
    state.counters["documentKB"] = double(text.toUtf8().size()) / 1024.0;
    state.counters["packageKB"] = double(packageBytes) / 1024.0;
}
BENCHMARK(BM_DocxGenerate1MB)->Unit(benchmark::kMillisecond);
