// The PDF grid page of a 100-page document: every page rendered to an 800px
// JPEG, Base64 data URLs, the grid page text. Reports the time of one grid,
// its page size and the peak resident memory the process reached while
// building it.
#include "preview/PdfPageGrid.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

namespace {

void BM_PdfGrid100Pages(benchmark::State &state)
{
    const QByteArray pdf = makeTextPdf(100);
    qsizetype pageChars = 0;
    long peakKB = 0;
    long startKB = 0;
    for (auto _ : state) {
        resetPeakResident();
        startKB = peakResidentKB();
        const std::optional<QStringList> images = PdfPageGrid::pageImages(pdf);
        const QString html = PdfPageGrid::pdfGridHTML(images.value_or(QStringList()));
        benchmark::DoNotOptimize(html.data());
        pageChars = html.size();
        peakKB = std::max(peakKB, peakResidentKB());
    }
    state.counters["pdf_KB"] = double(pdf.size()) / 1024;
    state.counters["page_MB"] = double(pageChars) * 2 / (1024 * 1024);
    state.counters["start_RSS_MB"] = double(startKB) / 1024;
    state.counters["peak_RSS_MB"] = double(peakKB) / 1024;
}
BENCHMARK(BM_PdfGrid100Pages)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
