// Reading pasted and dropped images, and the coordinator's image paste and
// drop.
#include "editor/ImagePaste.h"

#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/MarkdownEditorView.h"
#include "platform/OutsideText.h"

#include <QFileInfo>
#include <QImageReader>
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
        if (!result.images.isEmpty())
            result.imageFile = firstImageFile(data);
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

LineInsertion ownLineInsertion(const QString &documentText, int dropPosition, const QString &markdown)
{
    const int position = std::clamp(dropPosition, 0, int(documentText.size()));
    const int lineStart = int(documentText.lastIndexOf(u'\n', position - 1)) + 1;
    int lineEnd = int(documentText.indexOf(u'\n', position));
    if (lineEnd < 0)
        lineEnd = int(documentText.size());
    const TextRange line{lineStart, lineEnd - lineStart};
    if (documentText.mid(line.location, line.length).trimmed().isEmpty())
        return {line, markdown, lineStart + int(markdown.size())};
    if (position == lineStart)
        return {{lineStart, 0}, markdown + u'\n', lineStart + int(markdown.size())};
    return {{lineEnd, 0}, u'\n' + markdown, lineEnd + 1 + int(markdown.size())};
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

bool MarkdownEditorCoordinator::pasteImages(const QMimeData &data, std::optional<int> dropPosition)
{
    HighlightingTextView *view = m_textView;
    if (!view)
        return false;
    const ImagePaste::Candidates offered =
        ImagePaste::candidates(data, dropPosition ? ImagePaste::Source::drop : ImagePaste::Source::paste);
    // A pasted image's link replaces the selection; a dropped one goes on a
    // line of its own where it was dropped.
    const auto insert = [&](const QString &markdown) {
        if (view->isReadOnly())
            return;
        if (!dropPosition) {
            replaceText(selectedRange(), markdown);
            return;
        }
        const ImagePaste::LineInsertion insertion =
            ImagePaste::ownLineInsertion(view->documentText(), *dropPosition, markdown);
        replaceText(insertion.replaced, insertion.text, TextRange{insertion.caret, 0});
    };
    const auto &placeFile = m_parent->callbacks().onPlaceImageFile;
    if (!offered.imageFile.isEmpty() && placeFile) {
        // A dropped file keeps its bytes: linked where it lies, or copied.
        if (const std::optional<QString> markdown = placeFile(offered.imageFile))
            insert(*markdown);
        return true;
    }
    // The candidates are one picture in the clipboard's several formats:
    // only the first is stored. Offering the others after a refusal or a
    // failed write would ask or report the same thing again.
    if (!offered.images.isEmpty()) {
        if (const std::optional<QString> markdown = saveAndInsertImage(offered.images.first())) {
            insert(*markdown);
            return true;
        }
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
        box.setInformativeText(alert.informativeText);
        keepPlain(box);
        box.exec();
    });
}
