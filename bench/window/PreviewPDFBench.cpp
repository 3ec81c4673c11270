// The in-window PDF preview of a 20-page document: from a margin preset (the
// four writes the preview bar makes) to the new PDF shown in the pane, with
// the longest stretch the main thread did not get back to its event loop
// meanwhile.
#include "preview/DocumentViewModel.h"
#include "preview/OpenedPdf.h"
#include "preview/PdfPreviewController.h"
#include "preview/PreviewPaneView.h"
#include "window/MainWindowView.h"
#include "window/PreviewPDFGenerator.h"
#include "window/PreviewPane.h"
#include "window/WindowState.h"

#include "BenchSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

// About 20 Letter pages in the default theme and settings.
constexpr int documentBytes = 11000;

int pageCount(const QByteArray &pdf)
{
    const OpenedPdf opened(pdf);
    return opened.isReady() ? opened.document.pageCount() : 0;
}

void marginPresetToNewPDF(benchmark::State &state)
{
    MainWindowView::Document document;
    document.content = QString::fromUtf8(makeGfmText(documentBytes));
    auto window = std::make_unique<MainWindowView>(document, WindowSettings{});
    window->resize(1400, 900);
    window->show();
    WindowState *windowState = window->state();
    DocumentViewModel *model = window->viewModel();
    PreviewPDFGenerator *generator = window->previewPDFGenerator();
    int generations = 0;
    QObject::connect(generator, &PreviewPDFGenerator::generationFinished, [&](bool) { ++generations; });
    PdfPreviewController *pane = window->previewPane()->webPreview()->pdfPreview();
    // Nothing left to make, and the pane shows the newest PDF.
    const auto idle = [&] {
        return !windowState->isGeneratingPreviewPDF() && !generator->hasPendingRequest() && pane->isPDFMode()
            && pane->lastPDFData() == windowState->previewPDFData() && pane->shownPageCount() > 0;
    };

    windowState->setShowPDFPreview(true);
    while (generations == 0 || !idle())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    state.counters["pages"] = pageCount(windowState->previewPDFData());

    // The event loop's heartbeat: the longest gap between two ticks is the
    // longest the main thread was held.
    QElapsedTimer beat;
    qint64 longestGapMs = 0;
    QTimer heart;
    heart.setInterval(1);
    QObject::connect(&heart, &QTimer::timeout, [&] {
        longestGapMs = std::max(longestGapMs, beat.restart());
    });

    bool narrow = false;
    int generationsPerChange = 0;
    for (auto _ : state) {
        narrow = !narrow;
        const int before = generations;
        beat.start();
        heart.start();
        const int points = narrow ? 36 : 54;
        for (auto field : {&ExportSettings::marginTop, &ExportSettings::marginBottom, &ExportSettings::marginLeft,
                           &ExportSettings::marginRight}) {
            ExportSettings settings = model->exportSettings();
            settings.*field = points;
            model->setExportSettings(settings);
        }
        while (generations == before || !idle())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        // The PDF view paints its first pages.
        QApplication::processEvents();
        heart.stop();
        generationsPerChange = std::max(generationsPerChange, generations - before);
    }
    state.counters["longest_main_thread_stall_ms"] = double(longestGapMs);
    state.counters["generations_per_change"] = generationsPerChange;
}

} // namespace

BENCHMARK(marginPresetToNewPDF)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();
