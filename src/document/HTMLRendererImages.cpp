// Image sources of the page: local image files become data URLs, so that pages
// show them in web views that may not read the disk (the preview, the PDF
// exporter's off-screen page, an exported HTML file).
#include "document/HTMLRenderer.h"

#include "document/HtmlSanitizer.h"
#include "document/ImageFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>

namespace {

// Beyond this a file stays a link: a data URL grows the page by a third more
// than the file, and the page is rebuilt on every edit.
constexpr qint64 maxInlineImageBytes = 20 * 1024 * 1024;

constexpr std::array<std::pair<const char *, const char *>, 10> imageTypes{{
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"svg", "image/svg+xml"},
    {"ico", "image/x-icon"},
    {"bmp", "image/bmp"},
    {"tiff", "image/tiff"},
    {"tif", "image/tiff"},
}};

const char *knownImageType(const QString &extension)
{
    const QString lowered = extension.toLower();
    for (const auto &[ext, type] : imageTypes) {
        if (lowered == QLatin1String(ext))
            return type;
    }
    return nullptr;
}

// Only files that are images, and not too large, are read: document text must
// not be able to copy any readable file (a key, a config) into the page and
// every export. The name is not enough: a link named pic.png may point at any
// file, so the file the name resolves to must be a regular file with an image
// name whose first bytes are an image's.
std::optional<QString> imageDataURL(const QString &path)
{
    const QFileInfo info(path);
    const char *type = knownImageType(info.suffix());
    if (!type)
        return std::nullopt;
    const std::optional<QByteArray> bytes = ImageFile::read(path, maxInlineImageBytes);
    if (!bytes)
        return std::nullopt;
    return QLatin1String("data:") + QLatin1String(type) + QLatin1String(";base64,")
           + QString::fromLatin1(bytes->toBase64());
}

bool isRemoteOrInline(const QString &source)
{
    return source.startsWith(QLatin1String("http://")) || source.startsWith(QLatin1String("https://"))
           || source.startsWith(QLatin1String("data:"));
}

} // namespace

QString HTMLRenderer::imageMIMEType(const QString &extension)
{
    const char *type = knownImageType(extension);
    return QLatin1String(type ? type : "image/png");
}

// A folder access grant is the folder's path on this platform; access is
// possible when the folder exists and can be read.
QString HTMLRenderer::readImageThroughBookmark(const QString &filePath, const QByteArray &bookmark)
{
    const QString fileURL = QUrl::fromLocalFile(filePath).toString();
    const QFileInfo folder(QString::fromUtf8(bookmark));
    if (bookmark.isEmpty() || !folder.isDir() || !folder.isReadable())
        return fileURL;
    return imageDataURL(filePath).value_or(fileURL);
}

QString HTMLRenderer::resolveImageSource(const QString &source) const
{
    if (isRemoteOrInline(source) || !documentBaseURL || !documentBaseURL->isLocalFile())
        return source;
    const QString path = source.startsWith(QLatin1Char('/'))
                             ? QDir::cleanPath(source)
                             : QDir::cleanPath(documentBaseURL->toLocalFile() + QLatin1Char('/') + source);
    if (folderBookmarkData) {
        const QString viaBookmark = readImageThroughBookmark(path, *folderBookmarkData);
        if (viaBookmark.startsWith(QLatin1String("data:")))
            return viaBookmark;
    }
    return imageDataURL(path).value_or(source);
}

QString HTMLRenderer::rewriteImageSources(const QString &html) const
{
    HtmlSanitizer::Options options;
    if (documentBaseURL)
        options.resolveImageSource = [this](const QString &source) { return resolveImageSource(source); };
    options.dropStyles = m_dropDocumentStyles;
    options.idPrefix = idPrefix;
    options.closesOpenContent = !m_inInlineContent;
    return HtmlSanitizer::sanitize(html, options);
}
