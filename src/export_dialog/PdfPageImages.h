#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QSizeF>

#include <functional>
#include <optional>

// Page images of PDF bytes for the export dialog. Plain work, safe on any
// thread: each call opens its own document from the bytes.
namespace PdfPageImages {

// Whether a job should stop; asked between pages.
using Cancelled = std::function<bool()>;
// Told of each page image as it is made, in page order (index, image).
using PageReady = std::function<void(int index, const QImage &image)>;

// The number of pages, or none when the bytes do not open as a PDF.
std::optional<int> pageCount(const QByteArray &pdf);

// Images of the first min(page count, maxPages) pages, each fitted into
// `box` (points, one pixel per point) keeping the page's proportions. Empty
// when the bytes do not open. A page that cannot be drawn keeps its place as
// a null image, so indices stay page numbers. `pageReady`, when given, sees
// every image as it is made.
QList<QImage> thumbnails(const QByteArray &pdf, int maxPages, const QSize &box, const Cancelled &cancelled = {},
                         const PageReady &pageReady = {});

// The box the enlarged image of a page is fitted into: `portraitBox` for a
// portrait or square page, its sides swapped for a page wider than high.
QSize highResBox(const QSizeF &mediaBox, const QSize &portraitBox);

// The enlarged image of one page, or none when the bytes do not open or the
// index names no page.
std::optional<QImage> highResPage(const QByteArray &pdf, int index, const QSize &portraitBox);

} // namespace PdfPageImages
