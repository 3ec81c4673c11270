// The PDF grid page of a 100-page document: every page rendered to an 800px
// JPEG, Base64 data URLs, the grid page text. Reports the time of one grid,
// its page size and the peak resident memory the process reached while
// building it.
#include "preview/PdfPageGrid.h"

#include <QBuffer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

namespace {

// A text-heavy A4 document: a heading, paragraphs of text and a box per page.
QByteArray makeDocumentPdf(int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog while the preview grid renders. ");
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        QFont heading = painter.font();
        heading.setPointSize(20);
        painter.setFont(heading);
        painter.drawText(40, 60, QStringLiteral("Chapter %1").arg(page + 1));
        QFont body = heading;
        body.setPointSize(10);
        painter.setFont(body);
        for (int row = 0; row < 50; ++row)
            painter.drawText(40, 100 + row * 13, line);
        painter.fillRect(QRectF(40, 760, 200, 40), QColor(60, 120, 200));
    }
    painter.end();
    return bytes;
}

// Peak resident memory of the process in kB (VmHWM).
long peakResidentKB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &row : status.readAll().split('\n')) {
        if (row.startsWith("VmHWM:"))
            return row.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Starts a new peak measurement from the current resident size.
void resetPeakResident()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

void BM_PdfGrid100Pages(benchmark::State &state)
{
    const QByteArray pdf = makeDocumentPdf(100);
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
