/*
 * Answers the preview's page and file requests on the program's own URL scheme. setPage() keeps
 * the page's bytes in memory under a fresh address; requestStarted() serves that address from
 * memory and looks up other paths as files through localFileFor(). Setting a page replaces the one
 * before, whose address then no longer matches.
 */
#include "preview/PreviewSchemeHandler.h"

#include "platform/PathSafety.h"
#include "platform/PreviewScheme.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>

QUrl PreviewSchemeHandler::setPage(const QString &html, const QString &baseFolder)
{
    m_baseFolder = baseFolder.isEmpty() ? QString() : QDir::cleanPath(baseFolder);
    m_page = html.toUtf8();
    QUrl url;
    url.setScheme(QString::fromLatin1(PreviewScheme::name()));
    url.setHost(PreviewScheme::host());
    // With "/" as the base the path would otherwise begin with two slashes.
    const QString folder = m_baseFolder == QLatin1String("/") ? QString() : m_baseFolder;
    url.setPath(folder + QStringLiteral("/.tallowpress-preview-%1.html").arg(++m_pageNumber));
    m_pageURL = url;
    return m_pageURL;
}

QString PreviewSchemeHandler::localFileFor(const QUrl &url, const QString &baseFolder)
{
    if (baseFolder.isEmpty() || url.host() != PreviewScheme::host())
        return {};
    const QString path = url.path(QUrl::FullyDecoded);
    if (!path.startsWith(QLatin1Char('/')))
        return {};
    const QString inside = canonicalInside(baseFolder, path);
    if (inside.isEmpty() || !QFileInfo(inside).isFile())
        return {};
    return inside;
}

void PreviewSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    if (job->requestMethod() != QByteArrayLiteral("GET")) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // A link to an anchor, such as page.html#top, must still match the page's address.
    const QUrl url = job->requestUrl().adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery);
    if (!m_pageURL.isEmpty() && url == m_pageURL) {
        // The job owns the buffer, as the reply is read after this method returns.
        auto *buffer = new QBuffer(job);
        buffer->setData(m_page);
        buffer->open(QIODevice::ReadOnly);
        job->reply(QByteArrayLiteral("text/html;charset=utf-8"), buffer);
        return;
    }
    const QString file = localFileFor(url, m_baseFolder);
    if (file.isEmpty()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto *device = new QFile(file, job);
    if (!device->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    // Kept between requests; MatchExtension judges by file name, without reading the file.
    static const QMimeDatabase mimeDatabase;
    job->reply(mimeDatabase.mimeTypeForFile(file, QMimeDatabase::MatchExtension).name().toUtf8(), device);
}
