#include "platform/PdfPageImages.h"

#include "platform/PreviewScheme.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPdfDocument>
#include <QThreadPool>
#include <QUrlQuery>
#include <QWebEngineUrlRequestJob>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

namespace {

const QString PageQueryItem = QStringLiteral("tp-pdf-page");

// What the page sizes were read from: the same path with another time or
// size is another file.
struct SizesEntry
{
    QDateTime modified;
    qint64 size = 0;
    QList<QSizeF> pages;
};

// Notes embed few PDFs; past this many the cache starts over.
constexpr qsizetype MaxSizesEntries = 64;

QMutex sizesMutex;
QHash<QString, SizesEntry> sizesCache;

// Page images are drawn a few at a time, whatever else the machine does:
// a long PDF scrolled through fast asks for many at once.
// Its end waits for a page still being drawn when the program quits.
QThreadPool &drawingPool()
{
    static QThreadPool pool;
    static const bool limited = [] {
        pool.setMaxThreadCount(2);
        return true;
    }();
    Q_UNUSED(limited);
    return pool;
}

} // namespace

namespace PdfPageImages {

QUrl pageURL(const QString &pdfPath, int number)
{
    QUrl url;
    url.setScheme(QString::fromLatin1(PreviewScheme::name()));
    url.setHost(PreviewScheme::host());
    url.setPath(pdfPath);
    QUrlQuery query;
    query.addQueryItem(PageQueryItem, QString::number(number));
    url.setQuery(query);
    return url;
}

std::optional<int> requestedPage(const QUrl &url)
{
    const QUrlQuery query(url);
    if (!query.hasQueryItem(PageQueryItem))
        return std::nullopt;
    bool ok = false;
    const int number = query.queryItemValue(PageQueryItem).toInt(&ok);
    if (!ok || number < 1)
        return 0; // asks for a page image, but no page there is
    return number;
}

std::optional<QList<QSizeF>> pageSizes(const QString &pdfPath)
{
    const QFileInfo info(pdfPath);
    if (!info.isFile())
        return std::nullopt;
    const QDateTime modified = info.lastModified();
    const qint64 size = info.size();
    {
        const QMutexLocker lock(&sizesMutex);
        const auto found = sizesCache.constFind(pdfPath);
        if (found != sizesCache.constEnd() && found->modified == modified && found->size == size)
            return found->pages;
    }
    QPdfDocument document;
    if (document.load(pdfPath) != QPdfDocument::Error::None || document.pageCount() < 1)
        return std::nullopt;
    QList<QSizeF> pages;
    pages.reserve(document.pageCount());
    for (int page = 0; page < document.pageCount(); ++page)
        pages.append(document.pagePointSize(page));
    const QMutexLocker lock(&sizesMutex);
    if (sizesCache.size() >= MaxSizesEntries)
        sizesCache.clear();
    sizesCache.insert(pdfPath, {modified, size, pages});
    return pages;
}

QSize embedImageSize(const QSizeF &pagePoints)
{
    if (!(pagePoints.width() > 0) || !(pagePoints.height() > 0))
        return {};
    const double height = EmbedWidth * pagePoints.height() / pagePoints.width();
    const double scale = std::min(1.0, EmbedMaxHeight / height);
    return {std::max(1, int(std::lround(EmbedWidth * scale))), std::max(1, int(std::lround(height * scale)))};
}

QImage renderOnPaper(QPdfDocument &document, int pageIndex, const QSize &size)
{
    if (size.isEmpty())
        return {};
    const QImage rendered = document.render(pageIndex, size);
    if (rendered.isNull())
        return {};
    // The renderer leaves the paper transparent; the page goes onto white
    // as it would print.
    QImage paper(rendered.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, rendered);
    painter.end();
    return paper;
}

QByteArray embedPageJpeg(const QString &pdfPath, int number)
{
    QPdfDocument document;
    if (document.load(pdfPath) != QPdfDocument::Error::None || number < 1 || number > document.pageCount())
        return {};
    const QImage page = renderOnPaper(document, number - 1, embedImageSize(document.pagePointSize(number - 1)));
    if (page.isNull())
        return {};
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!page.save(&buffer, "JPEG", JpegQuality))
        return {};
    return jpeg;
}

void replyWithPage(QWebEngineUrlRequestJob *job, const QString &pdfPath, int number)
{
    // A request the page lets go of (a page scrolled away from, a note
    // closed) ends its job; its drawing, when it has not started yet, is
    // dropped, so that pages no longer wanted do not hold up those that are.
    auto wanted = std::make_shared<std::atomic_bool>(true);
    QObject::connect(job, &QObject::destroyed, [wanted] { wanted->store(false); });
    // The watcher belongs to the job: a request cancelled while its page is
    // drawn takes the watcher along, and the drawing's result goes nowhere.
    auto *watcher = new QFutureWatcher<QByteArray>(job);
    QObject::connect(watcher, &QFutureWatcherBase::finished, job, [job, watcher] {
        const QByteArray jpeg = watcher->result();
        if (jpeg.isEmpty()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto *device = new QBuffer(job);
        device->setData(jpeg);
        device->open(QIODevice::ReadOnly);
        job->reply(QByteArrayLiteral("image/jpeg"), device);
    });
    watcher->setFuture(QtConcurrent::run(&drawingPool(), [pdfPath, number, wanted] {
        return wanted->load() ? embedPageJpeg(pdfPath, number) : QByteArray();
    }));
}

} // namespace PdfPageImages
