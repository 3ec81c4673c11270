#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <optional>

class QPdfDocument;
class QWebEngineUrlRequestJob;

// Pages of a PDF as pictures: drawn on white paper for the preview's page
// grid, and served one by one through our URL scheme for a PDF embedded in a
// note. A page image's address names the PDF's own path and the page, so the
// scheme handler serves it only where it would serve the PDF itself.
namespace PdfPageImages {

// The width in pixels of an embedded page's image; the page shows at the
// width of its box and is drawn sharp up to about twice that.
constexpr int EmbedWidth = 1400;
// No embedded page image is taller than this (a very long, narrow page is
// drawn narrower instead).
constexpr int EmbedMaxHeight = 4 * EmbedWidth;
constexpr int JpegQuality = 90;

// The scheme address of page `number` (from 1) of the PDF at `pdfPath`.
QUrl pageURL(const QString &pdfPath, int number);
// The page number a scheme address asks for, when it asks for a page image
// (0 when the number it gives is no page number).
std::optional<int> requestedPage(const QUrl &url);

// The size in points of every page, in order; none when the file does not
// open as a PDF or has no page. Kept by path and checked against the file's
// modification time and size, so a note rendered again after every key does
// not open its PDFs each time. Safe on any thread.
std::optional<QList<QSizeF>> pageSizes(const QString &pdfPath);

// The pixel size of an embedded page's image: EmbedWidth wide and as high as
// the page's proportions give, both scaled down to stay within
// EmbedMaxHeight; empty for an empty page.
QSize embedImageSize(const QSizeF &pagePoints);

// Page `pageIndex` (from 0) drawn at `size` on white paper, as it would
// print; null when it cannot be drawn.
QImage renderOnPaper(QPdfDocument &document, int pageIndex, const QSize &size);

// Page `number` (from 1) of the PDF at `pdfPath` as a JPEG at its embed
// size; empty when the file does not open or has no such page. Any thread.
QByteArray embedPageJpeg(const QString &pdfPath, int number);

// Answers `job` with that JPEG, drawn on a worker thread; a job cancelled
// meanwhile is left alone. The path must already be one the caller serves.
void replyWithPage(QWebEngineUrlRequestJob *job, const QString &pdfPath, int number);

} // namespace PdfPageImages
