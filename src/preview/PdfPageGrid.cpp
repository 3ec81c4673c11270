/*
 * Draws a PDF's pages as JPEG data URLs and lays them out in one self-contained HTML grid. The
 * page count comes from a short-lived first opening; the pages are then split into contiguous
 * ranges, drawn in parallel, and joined again in order. Cancellation is polled between pages and
 * discards everything drawn so far. The HTML step works on the finished list alone and needs no
 * PDF.
 */
#include "preview/PdfPageGrid.h"

#include "preview/OpenedPdf.h"

#include "document/HTMLRenderer.h"
#include "platform/PdfPageImages.h"

#include <QBuffer>
#include <QImage>
#include <QPdfDocument>
#include <QThread>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace PdfPageGrid {

namespace {

// Below this many pages per worker, a worker costs more than it saves.
constexpr int PagesPerWorkerAtLeast = 4;

// Ends inside the open grid container; pdfGridHTML() appends the pages and then closes the
// container, body and document.
constexpr char gridHead[] = R"(<!DOCTYPE html>
<html>
<head>
<meta charset="UTF-8">
<style>
    * { margin: 0; padding: 0; box-sizing: border-box; }
    body { background: #10141a; padding: 20px; font-family: -apple-system, sans-serif; }
    .grid-container { display: grid; grid-template-columns: repeat(auto-fill, minmax(180px, 1fr)); gap: 20px; justify-items: center; }
    .page { display: flex; flex-direction: column; align-items: center; gap: 8px; }
    .page img { background: white; border-radius: 4px; box-shadow: 0 4px 12px rgba(0,0,0,0.4); max-width: 100%; height: auto; }
    .page-number { color: #888; font-size: 12px; }
</style>
</head>
<body>
<div class="grid-container">)";

// The page as a JPEG data URL, or empty when it cannot be drawn or encoded.
QString pageImage(QPdfDocument &document, int page)
{
    // JPEG has no alpha: the page is drawn on white paper.
    const QImage paper = PdfPageImages::renderOnPaper(document, page, pageImageSize(document.pagePointSize(page)));
    if (paper.isNull())
        return {};
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!paper.save(&buffer, "JPEG", JpegQuality) || jpeg.isEmpty())
        return {};
    return QLatin1String("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64());
}

} // namespace

QSize pageImageSize(const QSizeF &pagePoints, int longSide)
{
    const double larger = std::max(pagePoints.width(), pagePoints.height());
    // Written as a negation so that a NaN size is turned away along with zero and negative ones.
    if (!(larger > 0) || longSide <= 0)
        return {};
    const double scale = longSide / larger;
    // The longer side becomes longSide and the other follows in proportion: 600 x 800 points at
    // 400 gives 300 x 400. A very thin page still gets one pixel: 1 x 1000 at 400 would round to
    // 0.
    return {std::max(1, int(std::lround(pagePoints.width() * scale))),
            std::max(1, int(std::lround(pagePoints.height() * scale)))};
}

// The cancelled function may be empty; otherwise several workers call it at once, so it must be
// usable from any thread. Nothing is returned both for a PDF that does not open and for a
// cancelled run.
std::optional<QStringList> pageImages(const QByteArray &pdf, const std::function<bool()> &cancelled, int maxPages)
{
    int count = 0;
    {
        OpenedPdf probe(pdf);
        if (!probe.isReady())
            return std::nullopt;
        count = std::min(probe.document.pageCount(), maxPages);
    }

    // Pages are drawn in ranges on several workers, each from a document of
    // its own; the ranges come back in page order.
    struct Range
    {
        int first = 0;
        int end = 0;
    };
    // The inner maximum keeps the upper bound at 1 or more: 3 pages give 3 / 4 = 0, hence one
    // worker. With enough threads, 14 pages give three workers and the ranges 0–4, 4–9 and 9–14,
    // each end exclusive, with no gap or overlap.
    const int workers = std::clamp(QThread::idealThreadCount(), 1, std::max(1, count / PagesPerWorkerAtLeast));
    QList<Range> ranges;
    for (int w = 0; w < workers; ++w)
        ranges.append({count * w / workers, count * (w + 1) / workers});

    std::atomic<bool> stopped = false;
    // The call blocks until every range is done, which keeps the locals captured by reference
    // alive for the workers.
    const QList<QStringList> parts = QtConcurrent::blockingMapped(ranges, [&](const Range &range) {
        QStringList images;
        OpenedPdf opened(pdf);
        if (!opened.isReady())
            return images;
        for (int page = range.first; page < range.end && !stopped; ++page) {
            if (cancelled && cancelled()) {
                // One worker seeing the cancellation stops the others before their next page.
                stopped = true;
                break;
            }
            QString image = pageImage(opened.document, page);
            if (!image.isEmpty())
                images.append(std::move(image));
        }
        return images;
    });
    if (stopped)
        return std::nullopt;
    QStringList images;
    images.reserve(count);
    for (const QStringList &part : parts)
        images.append(part);
    return images;
}

QString pdfGridHTML(const QStringList &imageURLs)
{
    // Only an estimate, about 120 characters of markup per page, to spare repeated reallocation
    // while long data URLs are appended.
    qsizetype total = sizeof(gridHead) + 64;
    for (const QString &url : imageURLs)
        total += url.size() + 120;
    QString html;
    html.reserve(total);
    html += QLatin1String(gridHead);
    int number = 0;
    for (const QString &url : imageURLs) {
        const QString n = QString::number(++number);
        html += QLatin1String("<div class=\"page\">\n    <img src=\"");
        html += HTMLRenderer::escapeHTML(url);
        html += QLatin1String("\" alt=\"Page ") + n + QLatin1String("\">\n    <span class=\"page-number\">") + n
            + QLatin1String("</span>\n</div>");
    }
    html += QLatin1String("\n    </div>\n</body>\n</html>");
    return html;
}

} // namespace PdfPageGrid
