#include "preview/PastedImages.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

constexpr int MaximumAttempts = 1000;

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
    if (png.isEmpty())
        return {};

    const QDir folder(documentFolder);
    if (!folder.exists(QStringLiteral("images")) && !folder.mkpath(QStringLiteral("images")))
        return {std::nullopt, QStringLiteral("The folder “images” could not be created in %1.")
                                  .arg(QDir::toNativeSeparators(documentFolder))};
    const QDir images(folder.filePath(QStringLiteral("images")));

    for (int attempt = 0; attempt < MaximumAttempts; ++attempt) {
        const QString name = fileName(secondsSince1970, attempt);
        // Claiming the name first means an image saved a moment ago under the
        // same name is never replaced.
        QFile claim(images.filePath(name));
        if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (claim.exists())
                continue;
            return {std::nullopt, claim.errorString()};
        }
        claim.close();

        QSaveFile file(images.filePath(name));
        if (file.open(QIODevice::WriteOnly) && file.write(png) == png.size() && file.commit())
            return {QStringLiteral("![") + name + QStringLiteral("](images/") + name + u')', {}};
        const QString error = file.errorString();
        file.cancelWriting();
        QFile::remove(images.filePath(name));
        return {std::nullopt, error};
    }
    return {std::nullopt, QStringLiteral("Too many images were pasted within one second.")};
}

} // namespace PastedImages
