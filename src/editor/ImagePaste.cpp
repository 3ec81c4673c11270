// Reading pasted and dropped images, and the coordinator's image paste and
// drop.
#include "editor/ImagePaste.h"

#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/MarkdownEditorView.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace ImagePaste {

namespace {

// The first local file among the URLs whose contents are an image.
QString firstImageFile(const QMimeData &data)
{
    if (!data.hasUrls())
        return {};
    for (const QUrl &url : data.urls()) {
        if (url.isLocalFile() && isImageFile(url.toLocalFile()))
            return url.toLocalFile();
    }
    return {};
}

void addImageFile(Candidates &result, const QString &path)
{
    if (path.isEmpty())
        return;
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull())
        result.unreadableImageFile = path;
    else
        result.images << image;
}

} // namespace

bool isImageFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    return QMimeDatabase().mimeTypeForFile(info).name().startsWith(QLatin1String("image/"));
}

bool isWikilinkText(const QString &text)
{
    return (text.startsWith(QLatin1String("[[")) || text.startsWith(QLatin1String("![[")))
           && text.endsWith(QLatin1String("]]"));
}

Candidates candidates(const QMimeData &data, Source source)
{
    Candidates result;
    if (source == Source::drop) {
        if (!(data.hasText() && isWikilinkText(data.text())))
            addImageFile(result, firstImageFile(data));
        return result;
    }
    addImageFile(result, firstImageFile(data));
    // TIFF first, as screenshots on other systems carry it; PNG when there is
    // no TIFF or it cannot be read here.
    for (const char *format : {"image/tiff", "image/png"}) {
        const QImage image = QImage::fromData(data.data(QLatin1String(format)));
        if (!image.isNull()) {
            result.images << image;
            break;
        }
    }
    if (!data.hasUrls() && data.hasImage()) {
        const QImage image = qvariant_cast<QImage>(data.imageData());
        if (!image.isNull())
            result.images << image;
    }
    return result;
}

Alert unreadableImageAlert(const QString &fileName)
{
    return {QStringLiteral("Failed to Save Image"),
            QStringLiteral("The image “%1” is in a format that cannot be read.").arg(fileName)};
}

} // namespace ImagePaste

std::optional<QString> MarkdownEditorCoordinator::saveAndInsertImage(const QImage &image)
{
    const auto &save = m_parent->callbacks().onSaveImage;
    if (!save)
        return std::nullopt;
    return save(image);
}

bool MarkdownEditorCoordinator::pasteImages(const QMimeData &data, bool dropped)
{
    HighlightingTextView *view = m_textView;
    if (!view)
        return false;
    const ImagePaste::Candidates offered =
        ImagePaste::candidates(data, dropped ? ImagePaste::Source::drop : ImagePaste::Source::paste);
    for (const QImage &image : offered.images) {
        const std::optional<QString> markdown = saveAndInsertImage(image);
        if (!markdown)
            continue;
        // The link replaces the selection, for a drop too (not the drop point).
        if (!view->isReadOnly())
            replaceText(selectedRange(), *markdown);
        return true;
    }
    if (offered.unreadableImageFile.isEmpty())
        return false;
    // An image the program cannot read is neither stored nor pasted as its path.
    presentAlert(ImagePaste::unreadableImageAlert(QFileInfo(offered.unreadableImageFile).fileName()));
    return true;
}

void MarkdownEditorCoordinator::presentAlert(const ImagePaste::Alert &alert)
{
    if (showAlert) {
        showAlert(alert);
        return;
    }
    // Shown once the paste or drop has returned.
    QTimer::singleShot(0, this, [view = QPointer<HighlightingTextView>(m_textView), alert] {
        QMessageBox box(QMessageBox::Warning, alert.message, alert.message, QMessageBox::Ok, view);
        box.setTextFormat(Qt::PlainText);
        box.setInformativeText(alert.informativeText);
        // A file name from outside is shown as it is, never as rich text.
        if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
            label->setTextFormat(Qt::PlainText);
        box.exec();
    });
}
