/*
 * Answers GET requests of the preview scheme from a page held in memory, from the page's base
 * folder and from the program's resources. setPage() stores the page and gives it a fresh address,
 * which requestStarted() compares first; PDF page images come next, then resources and plain
 * files. Paths to be read go through localFileFor(), which yields an empty string for whatever
 * lies outside the given folder.
 */
#include "platform/PreviewSchemeHandler.h"

#include "platform/PathSafety.h"
#include "platform/PdfPageImages.h"
#include "platform/PreviewScheme.h"
#include "platform/Resources.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>

namespace {

// Where the program's resources appear in this scheme's addresses.
const QString ResourcesFolder = QStringLiteral("/.tallowpress-resources");
// The names pages are served at, a number following.
const QString ProgramPageName = QStringLiteral("/.tallowpress-preview-");
const QString DocumentPageName = QStringLiteral("/.tallowpress-document-");

QUrl schemeURL(const QString &path)
{
    QUrl url;
    url.setScheme(QString::fromLatin1(PreviewScheme::name()));
    url.setHost(PreviewScheme::host());
    url.setPath(path);
    return url;
}

} // namespace

QString PreviewSchemeHandler::withResourceURLs(const QString &html, const QString &resourceRoot)
{
    if (resourceRoot.isEmpty())
        return html;
    // The closing slash keeps a sibling folder whose name merely begins the same from being
    // rewritten.
    const QString fileFolder = QUrl::fromLocalFile(QDir::cleanPath(resourceRoot) + QLatin1Char('/')).toString();
    if (!html.contains(fileFolder))
        return html;
    QString page = html;
    page.replace(fileFolder, schemeURL(ResourcesFolder + QLatin1Char('/')).toString());
    return page;
}

QUrl PreviewSchemeHandler::setPage(const QString &html, const QString &baseFolder, PageKind kind)
{
    m_baseFolder = baseFolder.isEmpty() ? QString() : QDir::cleanPath(baseFolder);
    // Kept while the page may be asked for; the encoder's room for the worst
    // case (three bytes a character) would otherwise stay with it.
    m_page = html.toUtf8();
    m_page.squeeze();
    // A base of "/" is dropped so that the address does not begin with two slashes.
    const QString folder = m_baseFolder == QLatin1String("/") ? QString() : m_baseFolder;
    const QString &name = kind == documentPage ? DocumentPageName : ProgramPageName;
    // The page sits inside its base folder, so its relative links resolve to files there: base
    // "/home/notes" first gives "/home/notes/.tallowpress-preview-1.html".
    m_pageURL = schemeURL(folder + name + QString::number(++m_pageNumber) + QLatin1String(".html"));
    return m_pageURL;
}

bool PreviewSchemeHandler::isDocumentPage(const QUrl &url)
{
    if (url.scheme() != QLatin1String(PreviewScheme::name()) || url.host() != PreviewScheme::host())
        return false;
    const QString path = url.path(QUrl::FullyDecoded);
    const qsizetype name = path.lastIndexOf(QLatin1Char('/'));
    // The last segment is compared with its slash, which the constant also carries, so a folder of
    // that name higher up does not count.
    return QStringView(path).mid(name).startsWith(DocumentPageName);
}

QString PreviewSchemeHandler::localFileFor(const QUrl &url, const QString &baseFolder)
{
    if (baseFolder.isEmpty() || url.host() != PreviewScheme::host())
        return {};
    const QString path = url.path(QUrl::FullyDecoded);
    if (!path.startsWith(QLatin1Char('/')))
        return {};
    // The canonical path is what gets returned, so the caller opens the resolved file that was
    // checked and not a link to it.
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
    // With query and fragment removed, the page's address still matches when a heading is asked
    // for; the PDF test below reads the full address, since the page number is in its query.
    const QUrl url = job->requestUrl().adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery);
    if (!m_pageURL.isEmpty() && url == m_pageURL) {
        // The job owns the device, which has to stay open until the reply has been read.
        auto *buffer = new QBuffer(job);
        buffer->setData(m_page);
        buffer->open(QIODevice::ReadOnly);
        job->reply(QByteArrayLiteral("text/html;charset=utf-8"), buffer);
        return;
    }
    // A page of a PDF beside the document, as a picture: served only where
    // the PDF itself would be.
    if (const std::optional<int> page = PdfPageImages::requestedPage(job->requestUrl())) {
        const QString pdf = localFileFor(url, m_baseFolder);
        if (pdf.isEmpty()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        PdfPageImages::replyWithPage(job, pdf, *page);
        return;
    }
    const QString path = url.path(QUrl::FullyDecoded);
    // "/.tallowpress-resources/fonts/a.woff" becomes the resource root plus "/fonts/a.woff" and is
    // then checked against that root, so ".." cannot climb out of it.
    const QString file = path.startsWith(ResourcesFolder + QLatin1Char('/'))
        ? localFileFor(schemeURL(Resources::root() + path.mid(ResourcesFolder.size())), Resources::root())
        : localFileFor(url, m_baseFolder);
    if (file.isEmpty()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto *device = new QFile(file, job);
    if (!device->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    static const QMimeDatabase mimeDatabase;
    // MatchExtension takes the type from the file's name alone, without reading its content.
    job->reply(mimeDatabase.mimeTypeForFile(file, QMimeDatabase::MatchExtension).name().toUtf8(), device);
}
