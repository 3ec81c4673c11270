// PDF export of a document of about 100 Letter pages, end to end (load,
// waits, print, composing), beside a bare printToPdf of the same print page at
// the same layout in the same run; and the composing stage alone on the
// 100-page print and on a 300-page one (time, output size against input).
#include "BenchSupport.h"
#include "document/HTMLRenderer.h"
#include "document/MarkdownParser.h"
#include "document/ThemeManager.h"
#include "export/PDFExporter.h"
#include "export/PDFPageBackground.h"
#include "export/PDFPageComposer.h"
#include "export/PDFPageLayout.h"
#include "export/settings/ExportSettings.h"
#include "platform/PreviewRequestGuard.h"
#include "platform/PreviewScheme.h"
#include "platform/PreviewSchemeHandler.h"
#include "platform/Resources.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPageLayout>
#include <QPdfDocument>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <benchmark/benchmark.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <functional>
#include <optional>

namespace {

// Text for about 100 pages of Letter in the default theme and settings.
constexpr int documentBytes = 55000;

// Runs this thread's event loop until `done` holds, so callbacks delivered here can set the locals
// that the condition reads. The condition is tested first, so one already met returns without
// handling events. There is no time limit: the caller must wait for something that is bound to
// arrive.
void pumpUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// Rendered on the first call and kept for the process, so the exporter and the bare print work on
// the same HTML. Callers fetch it before their timed loops, which keeps parsing and rendering out
// of the timings.
const QString &printPage()
{
    static const QString page = [] {
        const MarkdownAST ast = MarkdownParser().parse(QString::fromUtf8(makeGfmText(documentBytes)));
        HTMLRenderer renderer;
        return renderer.renderForPDF(ast, ThemeManager::defaultTheme(), ExportSettings::defaults());
    }();
    return page;
}

int pageCount(const QByteArray &pdf)
{
    // QBuffer takes a pointer to a non-const array, hence the local copy, which shares its data
    // with the argument.
    QByteArray bytes = pdf;
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    // Declared after the device it reads from, so it is destroyed first.
    QPdfDocument document;
    document.load(&device);
    return document.pageCount();
}

// The print page loaded once in a page of its own, printed as the exporter
// prints it: content area at ¾, no margins.
struct BarePrinter
{
    BarePrinter()
        : profile(new QWebEngineProfile)
        , scheme(new PreviewSchemeHandler(profile))
    {
        // Interceptor and scheme handler are both in place before the page is created and loaded,
        // so the first request already goes through them.
        profile->setUrlRequestInterceptor(new PreviewRequestGuard(profile));
        profile->installUrlSchemeHandler(PreviewScheme::name(), scheme);
        const QUrl url = scheme->setPage(PreviewSchemeHandler::withResourceURLs(printPage(), Resources::root()),
                                         Resources::root());
        page = new QWebEnginePage(profile, &view);
        view.setPage(page);
        view.setAttribute(Qt::WA_DontShowOnScreen);
        const PDFPageLayout layout(ExportSettings::defaults());
        // The view gets the layout's content area as its size, rounded to whole pixels, and is
        // shown without appearing on screen.
        view.resize(qRound(layout.contentWidth()), qRound(layout.usableHeight()));
        view.show();
        bool loaded = false;
        QObject::connect(page, &QWebEnginePage::loadFinished, [&loaded] { loaded = true; });
        page->load(url);
        pumpUntil([&] { return loaded; });
    }
    ~BarePrinter()
    {
        // The page goes before its profile, which has to outlive it. Deleting it here also takes
        // it out of the view's children, so the view, destroyed after this body, does not delete
        // it again.
        delete page;
        delete profile;
    }

    QByteArray print()
    {
        const PDFPageLayout layout(ExportSettings::defaults());
        // Enlarges the paper by the inverse of the print scale: at a scale of 0.75, content 600
        // points wide is printed on a page 800 points wide.
        const double scale = 1 / PDFPageComposer::printScale;
        // ExactMatch keeps these dimensions instead of snapping to a standard paper size close to
        // them.
        QPageLayout pageLayout(QPageSize(QSizeF(layout.contentWidth() * scale, layout.usableHeight() * scale),
                                         QPageSize::Point, QString(), QPageSize::ExactMatch),
                               QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
        pageLayout.setMode(QPageLayout::FullPageMode);
        // Empty until the callback has run, so even an empty PDF counts as an answer and ends the
        // wait.
        std::optional<QByteArray> printed;
        page->printToPdf([&printed](const QByteArray &bytes) { printed = bytes; }, pageLayout);
        pumpUntil([&] { return printed.has_value(); });
        return *printed;
    }

    // Declaration order is initialisation order: the profile must come before the scheme handler,
    // whose constructor takes it.
    QWebEngineView view;
    QWebEngineProfile *profile;
    PreviewSchemeHandler *scheme;
    QWebEnginePage *page = nullptr;
};

void BM_PDFExportEndToEnd(benchmark::State &state)
{
    const QString &html = printPage();
    PDFExporter exporter;
    QElapsedTimer clock;
    QList<std::pair<QString, qint64>> marks;
    exporter.progressHandler = [&](const ExportProgress &progress) {
        marks.append({progress.message, clock.elapsed()});
    };
    // Time of the first mark with exactly this message, or 0 if there is none. The strings passed
    // below must therefore match the exporter's progress messages to the letter.
    const auto at = [&](const QString &message) {
        for (const auto &mark : marks) {
            if (mark.first == message)
                return double(mark.second);
        }
        return 0.0;
    };
    double load = 0, waits = 0, printAndCompose = 0;
    int pages = 0;
    for (auto _ : state) {
        // Marks and clock start afresh in each run, since the lookup returns the first match and
        // would otherwise find an earlier run's times.
        marks.clear();
        clock.start();
        std::optional<ExportResult> result;
        QObject context;
        exporter.exportToPDF(html, ExportSettings::defaults(),
                             ExportReply(&context, [&result](const ExportResult &r) { result = r; }));
        pumpUntil([&] { return result.has_value(); });
        if (!result->hasBytes()) {
            state.SkipWithError(qPrintable(result->error().errorDescription()));
            return;
        }
        // Counting pages falls inside the benchmark's own time, but not in the three stage sums,
        // which come from the progress marks alone.
        pages = pageCount(result->bytes());
        // Each stage is the gap between two marks, summed over the runs: marks at 20 and 180 ms
        // add 160, and five such runs give 800, reported as 160.
        load += at(QStringLiteral("Content loaded...")) - at(QStringLiteral("Loading content..."));
        waits += at(QStringLiteral("Generating PDF...")) - at(QStringLiteral("Content loaded..."));
        printAndCompose += at(QStringLiteral("PDF generated successfully")) - at(QStringLiteral("Generating PDF..."));
    }
    const double runs = double(state.iterations());
    state.counters["pages"] = pages;
    state.counters["load_ms"] = load / runs;
    state.counters["waits_measure_ms"] = waits / runs;
    state.counters["print_compose_ms"] = printAndCompose / runs;
    state.counters["html_KB"] = double(html.toUtf8().size()) / 1024;
}
BENCHMARK(BM_PDFExportEndToEnd)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_BarePrintToPdf(benchmark::State &state)
{
    // Built before the loop, so loading the page is left out and each iteration prints the same
    // loaded page again.
    BarePrinter printer;
    int pages = 0;
    for (auto _ : state)
        pages = pageCount(printer.print());
    state.counters["pages"] = pages;
}
BENCHMARK(BM_BarePrintToPdf)->Unit(benchmark::kMillisecond)->Iterations(5);

// The 100-page print repeated `state.range(0)` times over as one input.
QByteArray printOfPages(int copies)
{
    // The temporary printer lives only for this statement; its PDF is kept and reused by later
    // calls.
    static const QByteArray once = BarePrinter().print();
    if (copies == 1)
        return once;
    QPDF source;
    // qpdf reads from this memory without copying it, which works because `once` is static and
    // outlives `source`.
    source.processMemoryFile("print", once.constData(), size_t(once.size()));
    QPDF joined;
    joined.emptyPDF();
    QPDFPageDocumentHelper pages(joined);
    for (int copy = 0; copy < copies; ++copy) {
        // Appends the pages in order, so 100 pages with `copies` at 3 become 300. `source` has to
        // stay alive until the writer is done, as copied streams may still be read from it.
        for (QPDFPageObjectHelper page : QPDFPageDocumentHelper(source).getAllPages())
            pages.addPage(page, false);
    }
    QPDFWriter writer(joined);
    writer.setOutputMemory();
    writer.write();
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    // Copies the bytes out, as the writer's buffer is released on return.
    return QByteArray(reinterpret_cast<const char *>(buffer->getBuffer()), qsizetype(buffer->getSize()));
}

void BM_ComposeStage(benchmark::State &state)
{
    PDFPageComposer::Input input;
    // The input is prepared once, outside the timing, and every iteration composes the same one.
    input.printed = printOfPages(int(state.range(0)));
    input.settings = ExportSettings::defaults();
    input.background = pageBackgroundColor(input.settings);
    qsizetype outputSize = 0;
    for (auto _ : state) {
        const ExportResult result = PDFPageComposer::compose(input);
        if (!result.hasBytes()) {
            state.SkipWithError(qPrintable(result.error().errorDescription()));
            return;
        }
        outputSize = result.bytes().size();
    }
    // Counts the pages of the input print, not of the composed result.
    state.counters["pages"] = pageCount(input.printed);
    state.counters["input_KB"] = double(input.printed.size()) / 1024;
    state.counters["output_KB"] = double(outputSize) / 1024;
}
BENCHMARK(BM_ComposeStage)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
