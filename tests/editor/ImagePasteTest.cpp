#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/MarkdownEditorView.h"

#include "editor/ImagePaste.h"
#include "preview/PastedImages.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

QImage redImage()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

// An editor whose images are stored by the preview's storage in a temporary
// document folder, always under the same second.
struct ImageEditor {
    static constexpr qint64 second = 1700000000;
    QTemporaryDir folder;
    int saveCalls = 0;
    bool acceptImages = true;
    QList<ImagePaste::Alert> alerts;
    MarkdownEditorView view;

    explicit ImageEditor(const QString &text, TextRange selection = {})
        : view(MarkdownEditorView::Configuration{}, callbacks())
    {
        view.setContent(text);
        coordinator().setSelectedRange(selection);
        coordinator().showAlert = [this](const ImagePaste::Alert &alert) { alerts << alert; };
    }

    MarkdownEditorView::Callbacks callbacks()
    {
        MarkdownEditorView::Callbacks result;
        result.onSaveImage = [this](const QImage &image) -> std::optional<QString> {
            ++saveCalls;
            if (!acceptImages)
                return std::nullopt;
            return PastedImages::save(image, folder.path(), second).markdown;
        };
        return result;
    }

    MarkdownEditorCoordinator &coordinator() { return *view.coordinator(); }
    HighlightingTextView &textView() { return *view.textView(); }
    QString text() { return textView().documentText(); }
    void undo() { textView().undo(); }

    // The clipboard takes the data over.
    void paste(QMimeData *data)
    {
        QApplication::clipboard()->setMimeData(data);
        textView().paste();
    }

    void drop(QMimeData *data, QPoint at)
    {
        std::unique_ptr<QMimeData> owner(data);
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(textView().viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(textView().viewport(), &drop);
    }
};

QMimeData *pngData()
{
    auto *data = new QMimeData;
    data->setData(QStringLiteral("image/png"), encoded(redImage(), "PNG"));
    return data;
}

QMimeData *fileUrls(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

} // namespace

TEST(ImagePasteTest, TwoPastesInOneSecondKeepBothImages)
{
    ImageEditor editor(QStringLiteral("a"), {1, 0});
    editor.paste(pngData());
    editor.paste(pngData());
    EXPECT_EQ(editor.text(), QStringLiteral("a![image-1700000000.png](images/image-1700000000.png)"
                                            "![image-1700000000-1.png](images/image-1700000000-1.png)"));
    EXPECT_EQ(editor.view.content(), editor.text());
    const QDir images(editor.folder.filePath(QStringLiteral("images")));
    for (const QString &name : {QStringLiteral("image-1700000000.png"), QStringLiteral("image-1700000000-1.png")})
        EXPECT_EQ(QImage(images.filePath(name)).size(), QSize(4, 3)) << name.toStdString();
    // Each link is its own undo step.
    editor.undo();
    EXPECT_EQ(editor.text(), QStringLiteral("a![image-1700000000.png](images/image-1700000000.png)"));
}

TEST(ImagePasteTest, CandidatesInTheirOrder)
{
    QTemporaryDir dir;
    const QString bmp = writeFile(dir, QStringLiteral("photo.bmp"), encoded(redImage(), "BMP"));
    const QString broken = writeFile(dir, QStringLiteral("broken.png"), QByteArray("not an image at all"));
    const QString notes = writeFile(dir, QStringLiteral("notes.txt"), QByteArray("plain words"));

    struct Case {
        const char *name;
        std::function<QMimeData *()> make;
        ImagePaste::Source source;
        int images;
        QString unreadable;
    };
    const Case cases[] = {
        {"png data", pngData, ImagePaste::Source::paste, 1, {}},
        {"image file and its data", [&] { QMimeData *d = fileUrls({notes, bmp}); d->setData(QStringLiteral("image/png"), encoded(redImage(), "PNG")); return d; },
         ImagePaste::Source::paste, 2, {}},
        {"unreadable TIFF, readable PNG", [] { QMimeData *d = pngData(); d->setData(QStringLiteral("image/tiff"), "II*garbage"); return d; },
         ImagePaste::Source::paste, 1, {}},
        {"unreadable image file", [&] { return fileUrls({broken}); }, ImagePaste::Source::paste, 0, broken},
        {"text file", [&] { return fileUrls({notes}); }, ImagePaste::Source::paste, 0, {}},
        {"drop of image file", [&] { return fileUrls({bmp}); }, ImagePaste::Source::drop, 1, {}},
        {"drop ignores image data", pngData, ImagePaste::Source::drop, 0, {}},
        {"drop of an embed", [&] { QMimeData *d = fileUrls({bmp}); d->setText(QStringLiteral("![[Note]]")); return d; },
         ImagePaste::Source::drop, 0, {}},
        {"plain text", [] { auto *d = new QMimeData; d->setText(QStringLiteral("hello")); return d; }, ImagePaste::Source::paste, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QMimeData> data(c.make());
        const ImagePaste::Candidates found = ImagePaste::candidates(*data, c.source);
        EXPECT_EQ(found.images.size(), c.images);
        EXPECT_EQ(found.unreadableImageFile, c.unreadable);
    }
}

TEST(ImagePasteTest, TheFirstAcceptedCandidateWinsAndOnlyOneLinkIsInserted)
{
    ImageEditor editor(QStringLiteral("x"), {0, 1});
    QTemporaryDir dir;
    const QString bmp = writeFile(dir, QStringLiteral("photo.bmp"), encoded(redImage(), "BMP"));
    QMimeData *data = fileUrls({bmp});
    data->setData(QStringLiteral("image/png"), encoded(redImage(), "PNG"));
    editor.paste(data);
    EXPECT_EQ(editor.saveCalls, 1);
    EXPECT_EQ(editor.text(), QStringLiteral("![image-1700000000.png](images/image-1700000000.png)"));
}

// A file URL (with its path as text, as file managers offer it) that stores
// no image: a non-image file is an ordinary text paste; an image in a format
// that cannot be read gives the alert and inserts nothing.
TEST(ImagePasteTest, FileUrlsThatStoreNoImage)
{
    struct Case {
        QString fileName;
        QByteArray contents;
        bool pastesPath;
        bool alerts;
    };
    const Case cases[] = {
        {QStringLiteral("notes.txt"), QByteArray("plain words"), true, false},
        {QStringLiteral("broken.png"), QByteArray("not an image at all"), false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fileName.toStdString());
        ImageEditor editor(QStringLiteral("see "), {4, 0});
        QTemporaryDir dir;
        const QString path = writeFile(dir, c.fileName, c.contents);
        QMimeData *data = fileUrls({path});
        data->setText(path);
        editor.paste(data);
        EXPECT_EQ(editor.saveCalls, 0);
        EXPECT_EQ(editor.text(), QStringLiteral("see ") + (c.pastesPath ? path : QString()));
        EXPECT_EQ(editor.alerts, c.alerts ? QList<ImagePaste::Alert>{ImagePaste::unreadableImageAlert(c.fileName)}
                                          : QList<ImagePaste::Alert>{});
        EXPECT_FALSE(QDir(editor.folder.filePath(QStringLiteral("images"))).exists());
    }
    EXPECT_EQ(ImagePaste::unreadableImageAlert(QStringLiteral("x.heic")).message, QStringLiteral("Failed to Save Image"));
}

TEST(ImagePasteTest, RefusedImagesFallBackToTheTextPaste)
{
    ImageEditor editor{QString()};
    editor.acceptImages = false;
    QMimeData *data = pngData();
    data->setText(QStringLiteral("caption"));
    editor.paste(data);
    EXPECT_EQ(editor.saveCalls, 1);
    EXPECT_EQ(editor.text(), QStringLiteral("caption"));
}

TEST(ImagePasteTest, DroppedImageReplacesTheSelectionAndAWikilinkLandsAtTheDropPoint)
{
    QTemporaryDir dir;
    const QString bmp = writeFile(dir, QStringLiteral("photo.bmp"), encoded(redImage(), "BMP"));
    {
        ImageEditor editor(QStringLiteral("one two three"), {4, 3});
        editor.drop(fileUrls({bmp}), QPoint(1, 1));
        EXPECT_EQ(editor.text(), QStringLiteral("one ![image-1700000000.png](images/image-1700000000.png) three"));
    }
    {
        ImageEditor editor(QStringLiteral("one two three"), {4, 3});
        auto *data = new QMimeData;
        data->setText(QStringLiteral("[[Note]]"));
        // The drop point is the very start of the text.
        const QRect start = editor.textView().cursorRect(QTextCursor(editor.textView().document()));
        editor.drop(data, start.center() - QPoint(2, 0));
        EXPECT_EQ(editor.saveCalls, 0);
        EXPECT_EQ(editor.text(), QStringLiteral("[[Note]]one two three"));
    }
}
