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

// What a page job tells as it goes, on its own thread; every part optional.
struct Watch
{
    // Whether the job should stop; asked before each page.
    std::function<bool()> cancelled;
    // The number of page images to come, once the PDF has opened.
    std::function<void(int count)> opened;
    // Each page image as it is made, in page order (index, image).
    std::function<void(int index, const QImage &image)> pageReady;
};

// The number of pages, or none when the bytes do not open as a PDF.
std::optional<int> pageCount(const QByteArray &pdf);

// Images of the first min(page count, maxPages) pages, each fitted into
// `box` (points, one pixel per point) keeping the page's proportions. Empty
// when the bytes do not open. A page that cannot be drawn keeps its place as
// a null image, so indices stay page numbers. A cancelled job returns the
// pages made so far.
QList<QImage> thumbnails(const QByteArray &pdf, int maxPages, const QSize &box, const Watch &watch = {});

// The box the enlarged image of a page is fitted into: `portraitBox` for a
// portrait or square page, its sides swapped for a page wider than high.
QSize highResBox(const QSizeF &mediaBox, const QSize &portraitBox);

// The enlarged image of one page, or none when the bytes do not open or the
// index names no page.
std::optional<QImage> highResPage(const QByteArray &pdf, int index, const QSize &portraitBox);

} // namespace PdfPageImages
