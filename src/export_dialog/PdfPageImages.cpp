/*
 * Turns PDF bytes into page counts and page images. Each public call that takes bytes opens them
 * anew and gives an empty result if that fails; fittedPage() does the drawing for both thumbnails
 * and the enlarged page.
 */
#include "export_dialog/PdfPageImages.h"

#include "preview/OpenedPdf.h"

namespace PdfPageImages {

namespace {

QImage fittedPage(QPdfDocument &document, int page, const QSize &box)
{
    const QSizeF points = document.pagePointSize(page);
    if (points.isEmpty())
        return {};
    // Small pages are enlarged too. The lower bound keeps a very thin page drawable: 1000 × 1
    // points in a 100 × 100 box come to 100 × 0.1, which would round to a height of 0.
    const QSize size = points.scaled(QSizeF(box), Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
    return document.render(page, size);
}

} // namespace

std::optional<int> pageCount(const QByteArray &pdf)
{
    OpenedPdf opened(pdf);
    if (!opened.isReady())
        return std::nullopt;
    return opened.document.pageCount();
}

QList<QImage> thumbnails(const QByteArray &pdf, int maxPages, const QSize &box, const Watch &watch)
{
    OpenedPdf opened(pdf);
    if (!opened.isReady())
        return {};
    const int count = qMin(opened.document.pageCount(), maxPages);
    if (watch.opened)
        watch.opened(count);
    QList<QImage> images;
    images.reserve(count);
    for (int page = 0; page < count; ++page) {
        if (watch.cancelled && watch.cancelled())
            break;
        images.append(fittedPage(opened.document, page, box));
        if (watch.pageReady)
            watch.pageReady(page, images.last());
    }
    return images;
}

QSize highResBox(const QSizeF &mediaBox, const QSize &portraitBox)
{
    return mediaBox.width() > mediaBox.height() ? portraitBox.transposed() : portraitBox;
}

std::optional<QImage> highResPage(const QByteArray &pdf, int index, const QSize &portraitBox)
{
    OpenedPdf opened(pdf);
    if (!opened.isReady() || index < 0 || index >= opened.document.pageCount())
        return std::nullopt;
    const QImage image = fittedPage(opened.document, index, highResBox(opened.document.pagePointSize(index), portraitBox));
    // Unlike in thumbnails(), a page that cannot be drawn gives none, not a null image.
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace PdfPageImages
