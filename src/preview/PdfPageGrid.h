#pragma once

#include <QByteArray>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The grid page of a PDF's pages: each page as a JPEG data URL, numbered in a
// responsive grid. Everything here is plain work, safe on any thread.
namespace PdfPageGrid {

constexpr int MaxPages = 500;
constexpr int ImageLongSide = 800;
constexpr int JpegQuality = 90;

// The pixel size of a page image: `longSide` on the page's longer side, the
// other in proportion (at least 1); empty for an empty page.
QSize pageImageSize(const QSizeF &pagePoints, int longSide = ImageLongSide);

// The data URLs of the first `maxPages` pages, in page order; pages that
// cannot be rendered or encoded are left out. None when the bytes do not open
// as a PDF. `cancelled` is asked between pages; once it says yes the work
// stops and gives none.
std::optional<QStringList> pageImages(const QByteArray &pdf, const std::function<bool()> &cancelled = {},
                                      int maxPages = MaxPages);

// The complete grid page for the images, numbered from 1 in order.
QString pdfGridHTML(const QStringList &imageURLs);

} // namespace PdfPageGrid
