/*
 * Turns a pasted or dropped image into a Markdown image link, storing a copy beside the document
 * where one is needed. A paste is encoded as PNG in memory; a dropped file is either linked where
 * it lies or read as bytes. Both copying paths then go through the same folder step, which makes
 * "images" when it is missing, and the same loop, which tries one candidate name after another
 * until a create-only write succeeds. Failures travel back as text in the result, and the alert
 * builders only word messages for the window to show.
 */
#include "preview/PastedImages.h"

#include "platform/AtomicFileWrite.h"
#include "platform/PathSafety.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <functional>

namespace {

// Bounds the search for a free name: attempts run from 0 to 999, so the last numbered name tried
// ends in "-999".
constexpr int MaximumAttempts = 1000;

// "[" and "]" in a file name would end the image description early.
QString altText(const QString &fileName)
{
    QString alt = QFileInfo(fileName).completeBaseName();
    // Backslashes are doubled first; done after the brackets, this would also double the ones just
    // added to escape them. "a[1].png" gives a\[1\].
    alt.replace(u'\\', QStringLiteral("\\\\")).replace(u'[', QStringLiteral("\\[")).replace(u']', QStringLiteral("\\]"));
    return alt;
}

// Writes `bytes` under the first free name made by `nameFor(attempt)` in
// `folder`; the result's markdown links it as images/<name>.
PastedImages::SaveResult writeNew(const QDir &folder, const std::function<QString(int)> &nameFor, const QByteArray &bytes,
                                  const QString &alt)
{
    // The write itself tests whether a name is free, so there is no gap between a check and the
    // write. Only EEXIST moves on to the next name; any other error would meet the next name too
    // and ends the search at once.
    for (int attempt = 0; attempt < MaximumAttempts; ++attempt) {
        const QString name = nameFor(attempt);
        // Written whole, then linked in only where the name is free: an image
        // saved a moment ago under the same name is never replaced, and a
        // kill half-way leaves no empty image.
        const int error = AtomicFileWrite::write(folder.filePath(name), bytes,
                                                 {.placement = AtomicFileWrite::Placement::createOnly});
        if (error == EEXIST)
            continue;
        if (error != 0)
            return {std::nullopt, AtomicFileWrite::failureText(error, name)};
        // A null alt, as save() passes, stands for the name finally chosen, so the description
        // includes any "-1" added on the way.
        return {QStringLiteral("![") + (alt.isNull() ? name : alt) + QStringLiteral("](")
                    + PastedImages::linkDestination(QStringLiteral("images/") + name) + u')',
                {}, folder.filePath(name)};
    }
    return {std::nullopt, QStringLiteral("Too many images were pasted within one second.")};
}

// Sets created on every path, but error only when it returns nothing. The caller needs created to
// know whether the folder is its own to remove.
std::optional<QDir> imagesFolder(const QString &documentFolder, QString *error, bool *created)
{
    const QDir folder(documentFolder);
    *created = false;
    if (!folder.exists(QStringLiteral("images"))) {
        if (!folder.mkpath(QStringLiteral("images"))) {
            *error = QStringLiteral("The folder “images” could not be created in %1.")
                         .arg(QDir::toNativeSeparators(documentFolder));
            return std::nullopt;
        }
        *created = true;
    }
    return QDir(folder.filePath(QStringLiteral("images")));
}

// Writes into the images folder, which is made when missing; a folder this
// call made and left empty goes again.
PastedImages::SaveResult writeIntoImagesFolder(const QString &documentFolder, const std::function<QString(int)> &nameFor,
                                               const QByteArray &bytes, const QString &alt)
{
    QString error;
    bool created = false;
    const std::optional<QDir> images = imagesFolder(documentFolder, &error, &created);
    if (!images)
        return {std::nullopt, error};
    PastedImages::SaveResult result = writeNew(*images, nameFor, bytes, alt);
    result.createdFolder = created && !result.writtenFile.isEmpty();
    // rmdir removes only an empty directory, so a file that something else put there in the
    // meantime keeps the folder in place.
    if (created && result.writtenFile.isEmpty())
        QDir().rmdir(images->path());
    return result;
}

// An empty result stands for every failure, a null image as well as one the encoder refuses.
QByteArray pngData(const QImage &image)
{
    if (image.isNull())
        return {};
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    return data;
}

} // namespace

namespace PastedImages {

Alert saveDocumentFirstAlert()
{
    return {QStringLiteral("Save Document First"),
            QStringLiteral("Please save the document before pasting images. Images are saved relative to the "
                           "document location."),
            false};
}

Alert folderAccessRequiredAlert()
{
    return {QStringLiteral("Folder Access Required"),
            QStringLiteral("To save pasted images, please grant access to the document's folder."), false};
}

Alert failedToSaveAlert(const QString &errorDescription)
{
    return {QStringLiteral("Failed to Save Image"), errorDescription, true};
}

// The first attempt carries no number: second 1000 gives "image-1000.png", then
// "image-1000-1.png", "image-1000-2.png".
QString fileName(qint64 secondsSince1970, int attempt)
{
    QString name = QStringLiteral("image-") + QString::number(secondsSince1970);
    if (attempt > 0)
        name += u'-' + QString::number(attempt);
    return name + QStringLiteral(".png");
}

SaveResult save(const QImage &image, const QString &documentFolder, qint64 secondsSince1970)
{
    const QByteArray png = pngData(image);
    // Returned before the folder step, so an image that cannot be encoded leaves no "images"
    // folder behind. Neither markdown nor an error text is set.
    if (png.isEmpty())
        return {};

    return writeIntoImagesFolder(
        documentFolder, [secondsSince1970](int attempt) { return fileName(secondsSince1970, attempt); }, png,
        QString());
}

SaveResult placeImageFile(const QString &imageFile, const QString &documentFolder)
{
    const QString inside = canonicalInside(documentFolder, imageFile);
    if (!inside.isEmpty()) {
        // The base is the folder's canonical path, to match the resolved file path: measured from
        // a symbolic link's own spelling, the relative path could climb out through "..".
        const QString relative = QDir(QFileInfo(documentFolder).canonicalFilePath()).relativeFilePath(inside);
        return {QStringLiteral("![") + altText(inside) + QStringLiteral("](") + linkDestination(relative) + u')', {}};
    }
    const std::optional<QByteArray> bytes = readRegularFile(imageFile);
    if (!bytes)
        return {std::nullopt, QStringLiteral("The image “%1” could not be read.").arg(QFileInfo(imageFile).fileName())};
    const QFileInfo original(imageFile);
    // Only the last extension is split off, so a taken "scan.tar.gz" is tried next as
    // "scan.tar-1.gz". Without an extension the number simply ends the name.
    const QString base = original.completeBaseName();
    const QString suffix = original.suffix().isEmpty() ? QString() : u'.' + original.suffix();
    return writeIntoImagesFolder(
        documentFolder,
        [&](int attempt) { return attempt == 0 ? original.fileName() : base + u'-' + QString::number(attempt) + suffix; },
        *bytes, altText(original.fileName()));
}

QString linkDestination(const QString &relativePath)
{
    // Tested before the spaces, since angle brackets or a line break cannot stand inside the <…>
    // form. The slash is exempt from encoding to keep the folders apart: "images/a<b c.png"
    // becomes "images/a%3Cb%20c.png".
    if (relativePath.contains(u'<') || relativePath.contains(u'>') || relativePath.contains(u'\n'))
        return QString::fromLatin1(QUrl::toPercentEncoding(relativePath, "/"));
    if (relativePath.contains(u' ') || relativePath.contains(u'(') || relativePath.contains(u')'))
        return u'<' + relativePath + u'>';
    return relativePath;
}

} // namespace PastedImages
