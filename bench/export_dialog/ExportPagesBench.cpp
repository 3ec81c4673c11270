// The export dialog (pages pane and settings beside it) while a preview
// comes in. The clock starts
// when the preview's PDF is ready (the exporter answers) and reports:
//   first_card_ms  until the first page card is painted with its page;
//   all_cards_ms   until every page image is in the list and every card in
//                  view has been painted with its page;
//   max_stall_ms   the longest the main thread went without running its
//                  event loop meanwhile (a 1 ms timer's longest gap);
//   peak_RSS_MB    the peak resident memory of the process, and
//   peak_growth_MB how far it rose above where the preview started.
// BM_PageImagesOnly draws the same pages with nothing else, for comparison.
#include "document/HTMLRendering.h"
#include "export/ContentAnalyzing.h"
#include "export/DOCXGenerating.h"
#include "export/PDFExporting.h"
#include "export_dialog/ExportPageList.h"
#include "export_dialog/ExportPreviewPane.h"
#include "export_dialog/PDFExportPreviewSheet.h"
#include "export_dialog/PDFPageThumbnailView.h"
#include "export_dialog/PDFPreviewViewModel.h"
#include "export_dialog/PdfPageImages.h"
#include "platform/UserDefaults.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

class PrintPage : public HTMLRendering
{
public:
    QString render(const MarkdownAST &, const DocumentTheme &) override { return {}; }
    QString renderBody(const MarkdownAST &, const DocumentTheme &) override { return {}; }
    QString renderForPDF(const MarkdownAST &, const DocumentTheme &, const ExportSettings &) override
    {
        return QStringLiteral("<p>page</p>");
    }
};

// Keeps the reply, so that the clock starts when the bench hands the PDF.
class HeldExporter : public PDFExporting
{
public:
    void exportToPDF(const QString &, const ExportSettings &, ExportReply reply) override { held.append(reply); }
    QList<ExportReply> held;
};

class NoDocx : public DOCXGenerating
{
public:
    void generate(const MarkdownAST &, const DocumentTheme &, const ExportSettings &, ExportReply reply) override
    {
        reply.deliver(QByteArray());
    }
};

class NoAnalysis : public ContentAnalyzing
{
public:
    ContentAnalysis analyze(const MarkdownAST &, const ExportSettings &) const override { return {}; }
};

// Page numbers of the cards painted with their page (not loading).
class PaintWatch : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            if (auto *card = qobject_cast<PDFPageThumbnailView *>(watched); card && !card->options().isLoading)
                painted.insert(card->options().pageNumber);
        }
        return false;
    }
    QSet<int> painted;
};

// Runs the event loop, asleep while there is nothing to do, until
// `condition` holds (asked every millisecond); unlike a busy wait it leaves
// the cores to the page job.
void waitIdle(const std::function<bool()> &condition)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    poll.start();
    if (!condition())
        loop.exec();
}

struct Run
{
    double firstCardMs = 0;
    double allCardsMs = 0;
    double maxStallMs = 0;
    long peakKB = 0;
    long startKB = 0;
};

Run previewOnce(const QByteArray &pdf, int pages)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("s.ini")));
    auto exporterOwned = std::make_unique<HeldExporter>();
    HeldExporter *exporter = exporterOwned.get();
    PDFPreviewViewModel::Collaborators collaborators;
    collaborators.htmlRenderer = std::make_shared<PrintPage>();
    collaborators.pdfExporter = std::move(exporterOwned);
    collaborators.docxGenerator = std::make_unique<NoDocx>();
    collaborators.contentAnalyzer = std::make_unique<NoAnalysis>();
    auto shared = std::make_shared<PDFPreviewViewModel>(ExportSettings::defaults(), MarkdownAST{}, DocumentTheme{},
                                                        QStringLiteral("Bench"), std::move(collaborators), defaults);
    PDFPreviewViewModel &model = *shared;
    // Showing the dialog starts the preview; the exporter keeps its reply.
    PDFExportPreviewSheet sheet(shared, {}, defaults);
    sheet.show();
    waitFor([&] { return sheet.isVisible() && !exporter->held.isEmpty(); });
    auto &pane = *qobject_cast<ExportPreviewPane *>(sheet.previewPane());

    PaintWatch watch;
    qApp->installEventFilter(&watch);
    // The longest gap between two turns of the event loop.
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 maxGap = 0;
    QTimer ticker;
    ticker.setInterval(1);
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        maxGap = std::max(maxGap, now - lastTick);
        lastTick = now;
    });

    Run run;
    resetPeakResident();
    run.startKB = peakResidentKB();
    clock.start();
    ticker.start();
    exporter->held.takeFirst().deliver(pdf);
    waitIdle([&] { return !watch.painted.isEmpty(); });
    run.firstCardMs = double(clock.nsecsElapsed()) / 1e6;

    const auto everyVisibleCardPainted = [&] {
        if (model.isGenerating() || model.thumbnails().size() != pages)
            return false;
        const QRect view = pane.pageList()->viewport()->rect();
        for (PDFPageThumbnailView *card : pane.pageList()->cards()) {
            const QRect at(card->mapTo(pane.pageList()->viewport(), QPoint()), card->size());
            if (at.intersects(view) && (card->options().isLoading || !watch.painted.contains(card->options().pageNumber)))
                return false;
        }
        return true;
    };
    waitIdle(everyVisibleCardPainted);
    run.allCardsMs = double(clock.nsecsElapsed()) / 1e6;
    ticker.stop();
    run.maxStallMs = double(maxGap) / 1e6;
    run.peakKB = peakResidentKB();
    qApp->removeEventFilter(&watch);
    return run;
}

void report(benchmark::State &state, const QList<Run> &runs)
{
    const auto median = [&](auto field) {
        QList<double> values;
        for (const Run &run : runs)
            values.append(field(run));
        std::sort(values.begin(), values.end());
        return values.at(values.size() / 2);
    };
    state.counters["first_card_ms"] = median([](const Run &r) { return r.firstCardMs; });
    state.counters["all_cards_ms"] = median([](const Run &r) { return r.allCardsMs; });
    state.counters["max_stall_ms"] = median([](const Run &r) { return r.maxStallMs; });
    long peak = 0;
    long growth = 0;
    for (const Run &run : runs) {
        peak = std::max(peak, run.peakKB);
        growth = std::max(growth, run.peakKB - run.startKB);
    }
    state.counters["peak_RSS_MB"] = double(peak) / 1024;
    state.counters["peak_growth_MB"] = double(growth) / 1024;
}

void BM_ExportPages(benchmark::State &state)
{
    const int pages = int(state.range(0));
    const QByteArray pdf = makeTextPdf(pages);
    QList<Run> runs;
    for (auto _ : state)
        runs.append(previewOnce(pdf, pages));
    report(state, runs);
    state.counters["pdf_KB"] = double(pdf.size()) / 1024;
}
BENCHMARK(BM_ExportPages)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(5);

// The page images alone, on this thread, for the cost of drawing them apart
// from handing them over and painting them.
void BM_PageImagesOnly(benchmark::State &state)
{
    const QByteArray pdf = makeTextPdf(int(state.range(0)));
    for (auto _ : state) {
        const QList<QImage> images = PdfPageImages::thumbnails(pdf, PDFPreviewViewModel::maxThumbnails,
                                                               PDFPreviewViewModel::thumbnailSize);
        benchmark::DoNotOptimize(images.constData());
    }
}
BENCHMARK(BM_PageImagesOnly)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
