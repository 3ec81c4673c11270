// The export dialog's page preview of a short note, with the real renderer,
// PDF exporter and page images, as the dialog makes it when it opens. From
// the start of the preview:
//   pdf_ms          until the preview's PDF exists;
//   first_page_ms   until the first page image is in the model;
//   all_pages_ms    until the preview has finished;
//   cold_first_page_ms  first_page_ms of the first run, which also starts the
//                   web engine's processes (as the first export of a session).
#include "document/MarkdownParser.h"
#include "export/ContentAnalyzing.h"
#include "export/DOCXGenerating.h"
#include "export/PDFExporting.h"
#include "export_dialog/ExportDialogHost.h"
#include "export_dialog/ExportPreviewPreparation.h"
#include "export_dialog/PDFExportPreviewSheet.h"
#include "preview/DocumentViewModel.h"
#include "window/MainWindowView.h"
#include "window/WindowSettings.h"
#include "platform/UserDefaults.h"

#include "BenchSupport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// About three Letter pages in the default theme: prose, a table, a listing.
QString threePageNote()
{
    QString text = QStringLiteral("# Vat report\n\n");
    for (int section = 1; section <= 4; ++section) {
        text += QStringLiteral("## Batch %1\n\n").arg(section);
        for (int paragraph = 0; paragraph < 2; ++paragraph)
            text += QStringLiteral("The tallow was rendered at a steady heat and the flow rate measured every hour; "
                                   "the samples of this batch agree with the last season's within the usual "
                                   "margin, and the pump line held its pressure throughout the run.\n\n");
        text += QStringLiteral("| Hour | Temp | Flow |\n|---|---|---|\n| 1 | 96 | 0.41 |\n| 2 | 98 | 0.44 |\n\n");
        text += QStringLiteral("```python\nheat = measure(vat)\nflow = rate(heat) * 0.9\n```\n\n");
    }
    return text;
}

void BM_NotePreview(benchmark::State &state)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("s.ini")));
    const QString text = threePageNote();
    const ExportPreviewPreparation::DocumentSnapshot snapshot{text, {}, {}, ExportSettings::defaults(),
                                                               QStringLiteral("Note")};
    QList<double> pdf, first, all;
    int pages = 0;
    for (auto _ : state) {
        auto model = ExportPreviewPreparation::buildModel(snapshot, MarkdownParser().parse(text),
                                                          ExportPreviewPreparation::makeCollaborators({}, defaults),
                                                          defaults);
        QElapsedTimer clock;
        clock.start();
        model->generatePreview();
        waitFor([&] { return model->cachedPDFData().has_value() || !model->isGenerating(); });
        pdf.append(double(clock.nsecsElapsed()) / 1e6);
        waitFor([&] { return !model->thumbnails().isEmpty() || !model->isGenerating(); });
        first.append(double(clock.nsecsElapsed()) / 1e6);
        waitFor([&] { return !model->isGenerating(); });
        all.append(double(clock.nsecsElapsed()) / 1e6);
        pages = int(model->thumbnails().size());
    }
    const auto median = [](QList<double> values) {
        std::sort(values.begin(), values.end());
        return values.at(values.size() / 2);
    };
    state.counters["pdf_ms"] = median(pdf);
    state.counters["first_page_ms"] = median(first);
    state.counters["all_pages_ms"] = median(all);
    state.counters["pages"] = pages;
    state.counters["cold_first_page_ms"] = first.first();
}
BENCHMARK(BM_NotePreview)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same from the window: the export command until the dialog shows the
// first page (the document parsed, the dialog built, the preview made).
void BM_DialogFirstPage(benchmark::State &state)
{
    MainWindowView window({{}, threePageNote()}, WindowSettings{});
    auto *host = ExportDialogHost::install(window);
    window.resize(1100, 800);
    window.show();
    QList<double> first;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        window.viewModel()->requestPDFPreview();
        waitFor([&] { return host->sheet() && !host->sheet()->model()->thumbnails().isEmpty(); });
        first.append(double(clock.nsecsElapsed()) / 1e6);
        waitFor([&] { return !host->sheet()->model()->isGenerating(); });
        window.viewModel()->setShowPDFPreviewSheet(false);
        waitFor([&] { return !host->sheet(); });
    }
    std::sort(first.begin(), first.end());
    state.counters["first_page_ms"] = first.at(first.size() / 2);
}
BENCHMARK(BM_DialogFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
