/*
 * Checks how images and links reach a Markdown text by clipboard or by drag and drop, and what is
 * left in the document folder. A small fixture wires a real editor view to the preview's image
 * storage in a temporary folder, counts the storage calls and gathers the alerts. A paste travels
 * through the application clipboard, a drop through drag events sent to the text view's viewport,
 * and both end in callbacks whose Markdown the editor inserts. One test leaves the editor out and
 * asks for the candidates directly.
 */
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

// The sides differ, so a size check against 4 by 3 also notices swapped width and height.
QImage redImage()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

// The format must be named because a buffer, unlike a file, has no suffix to take it from.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Creates the parent folders first, since opening a QFile does not: a name such as "pics/my
// photo.bmp" needs its "pics". The data is flushed when the local file closes on return, so the
// path can be read at once.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(dir.filePath(name)).path());
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

// An editor whose images are stored by the preview's storage in a temporary
// document folder, always under the same second.
struct ImageEditor {
    // Fixed so that stored names can be foretold: the first image is image-1700000000.png, and a
    // second one meets that name and gets "-1".
    static constexpr qint64 second = 1700000000;
    QTemporaryDir folder;
    // Counts saved images and placed files together, refused images included.
    int saveCalls = 0;
    // Consulted for image data alone; placing a file ignores it.
    bool acceptImages = true;
    QList<ImagePaste::Alert> alerts;
    MarkdownEditorView view;

    // The view is the last member, so the folder and counters its callbacks use exist before it
    // and outlive it. The selection is a location and a length, {1, 0} being a caret after the
    // first character, and is set after the content because it refers to that text.
    explicit ImageEditor(const QString &text, TextRange selection = {})
        : view(MarkdownEditorView::Configuration{}, callbacks())
    {
        view.setContent(text);
        coordinator().setSelectedRange(selection);
        coordinator().showAlert = [this](const ImagePaste::Alert &alert) { alerts << alert; };
    }

    // Runs while the view is still being built, so it may capture the fixture but must not touch
    // the view.
    MarkdownEditorView::Callbacks callbacks()
    {
        MarkdownEditorView::Callbacks result;
        result.onSaveImage = [this](const QImage &image) -> std::optional<QString> {
            // Counted before the refusal, so a test can tell an image that was offered and refused
            // from one never offered.
            ++saveCalls;
            if (!acceptImages)
                return std::nullopt;
            return PastedImages::save(image, folder.path(), second).markdown;
        };
        // Takes no second: a placed file keeps its own name, as photo.bmp does, where saved image
        // data is named by the time.
        result.onPlaceImageFile = [this](const QString &path) {
            ++saveCalls;
            return PastedImages::placeImageFile(path, folder.path()).markdown;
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

    // Takes ownership of the data, because drag events merely point to it; it has to live until
    // both are handled. The point is in viewport coordinates, the same ones cursorRect gives.
    void drop(QMimeData *data, QPoint at)
    {
        std::unique_ptr<QMimeData> owner(data);
        // A drop follows a drag enter in Qt, so the enter event goes first, as in a real drag.
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(textView().viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(textView().viewport(), &drop);
    }
};

// Sets encoded bytes rather than a QImage, so the receiver has to decode them. The caller owns the
// result.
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
    // The caret stands after the "a", so both links follow it, the second straight after the
    // first.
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
    // One undo removes the second link and leaves the first.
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
        // A function rather than an object, so each row gets data of its own, made inside the
        // loop.
        std::function<QMimeData *()> make;
        ImagePaste::Source source;
        int images;
        // The full path of the image file that could not be read, or empty when none is to be
        // reported.
        QString unreadable;
    };
    // With notes.txt, photo.bmp and PNG data together the count is 2: the text file adds nothing,
    // the picture and the data one each. Broken image data beside a readable format is passed over
    // silently, while a broken image file is reported by its path. A drop counts files alone, and
    // not even those when an embed comes as text with them.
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
        // Neither clipboard nor drop event takes this data, so it is freed here.
        std::unique_ptr<QMimeData> data(c.make());
        const ImagePaste::Candidates found = ImagePaste::candidates(*data, c.source);
        EXPECT_EQ(found.images.size(), c.images);
        EXPECT_EQ(found.unreadableImageFile, c.unreadable);
    }
}

TEST(ImagePasteTest, TheFirstAcceptedCandidateWinsAndOnlyOneLinkIsInserted)
{
    // The selection covers the "x", so the link replaces it.
    ImageEditor editor(QStringLiteral("x"), {0, 1});
    QTemporaryDir dir;
    const QString bmp = writeFile(dir, QStringLiteral("photo.bmp"), encoded(redImage(), "BMP"));
    QMimeData *data = fileUrls({bmp});
    data->setData(QStringLiteral("image/png"), encoded(redImage(), "PNG"));
    editor.paste(data);
    // The file and the PNG data are two candidates, yet storage is asked once. The link bears the
    // time rather than "photo", so a pasted file is stored as an image, not placed under its own
    // name.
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
        // Whether the path offered as text ends up in the note.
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
        // Offered for the broken image too, where it must not slip in as a text paste.
        data->setText(path);
        editor.paste(data);
        EXPECT_EQ(editor.saveCalls, 0);
        EXPECT_EQ(editor.text(), QStringLiteral("see ") + (c.pastesPath ? path : QString()));
        // The alert is built from the bare file name, without its folder.
        EXPECT_EQ(editor.alerts, c.alerts ? QList<ImagePaste::Alert>{ImagePaste::unreadableImageAlert(c.fileName)}
                                          : QList<ImagePaste::Alert>{});
        // Not even an empty images folder may be left behind.
        EXPECT_FALSE(QDir(editor.folder.filePath(QStringLiteral("images"))).exists());
    }
    EXPECT_EQ(ImagePaste::unreadableImageAlert(QStringLiteral("x.heic")).message, QStringLiteral("Failed to Save Image"));
}

TEST(ImagePasteTest, RefusedImagesFallBackToTheTextPaste)
{
    // Braces, because with parentheses this line would declare a function.
    ImageEditor editor{QString()};
    editor.acceptImages = false;
    QMimeData *data = pngData();
    data->setText(QStringLiteral("caption"));
    // The same picture in a second format: one refusal (or failure) asks or
    // reports once, not once per format.
    data->setImageData(redImage());
    editor.paste(data);
    EXPECT_EQ(editor.saveCalls, 1);
    EXPECT_EQ(editor.text(), QStringLiteral("caption"));
}

// A dropped image file goes on a line of its own under the drop point, as its
// own bytes: linked where it lies inside the document's folder, else copied
// beside the document; one undo takes it away again.
TEST(ImagePasteTest, ADroppedImageFileLandsOnItsOwnLineAtTheDropPoint)
{
    QTemporaryDir outside;
    const QByteArray bmpBytes = encoded(redImage(), "BMP");
    const QString bmp = writeFile(outside, QStringLiteral("photo.bmp"), bmpBytes);
    // The heading fills positions 0 to 7, the empty line is at 9 and "Roses" starts at 10; 26 is
    // just before the final full stop.
    const QString text = QStringLiteral("# Garden\n\nRoses and tulips.");
    const struct
    {
        const char *name;
        int dropAt;             // a position in the text; the drop point is its caret rectangle
        bool inside;            // the file already lies in the document's folder
        // The path with a space stands in angle brackets, without which Markdown would not read it
        // as a link target.
        const char *expected;
    } cases[] = {
        {"middle of the heading: below it", 4, false, "# Garden\n![photo](images/photo.bmp)\n\nRoses and tulips."},
        {"start of a line: above it", 10, false, "# Garden\n\n![photo](images/photo.bmp)\nRoses and tulips."},
        {"an empty line takes it", 9, false, "# Garden\n![photo](images/photo.bmp)\nRoses and tulips."},
        {"inside the folder: linked as it is", 26, true, "# Garden\n\nRoses and tulips.\n![my photo](<pics/my photo.bmp>)"},
    };
    for (const auto &row : cases) {
        // The caret waits at the start, so a link that followed the caret instead of the drop
        // point would land above the heading.
        ImageEditor editor(text, {0, 0});
        // The view is given a size and shown so that caret rectangles come from a real layout.
        editor.view.resize(600, 400);
        editor.view.show();
        QString dropped = bmp;
        // Written inside the loop, as each row's editor has a new folder.
        if (row.inside)
            dropped = writeFile(editor.folder, QStringLiteral("pics/my photo.bmp"), bmpBytes);
        QTextCursor at(editor.textView().document());
        at.setPosition(row.dropAt);
        editor.drop(fileUrls({dropped}), editor.textView().cursorRect(at).center());
        EXPECT_EQ(editor.text(), QString::fromUtf8(row.expected)) << row.name;
        // The copy is the file's own bytes, and only a file from outside is copied.
        const QDir images(editor.folder.filePath(QStringLiteral("images")));
        if (row.inside) {
            EXPECT_FALSE(images.exists()) << row.name;
        } else {
            QFile copy(images.filePath(QStringLiteral("photo.bmp")));
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << row.name;
            // Comparing bytes rather than pictures would reveal a copy that had been decoded and
            // encoded again.
            EXPECT_EQ(copy.readAll(), bmpBytes) << row.name;
        }
        editor.undo();
        // The line break added with the link must go in the same undo step.
        EXPECT_EQ(editor.text(), text) << row.name;
    }
}

TEST(ImagePasteTest, AWikilinkLandsAtTheDropPoint)
{
    // The word "two" is selected and has to survive: the link goes to the drop point and does not
    // replace the selection.
    ImageEditor editor(QStringLiteral("one two three"), {4, 3});
    auto *data = new QMimeData;
    data->setText(QStringLiteral("[[Note]]"));
    // The drop point is the very start of the text.
    const QRect start = editor.textView().cursorRect(QTextCursor(editor.textView().document()));
    // Two pixels left of the caret's middle keeps the point on the near side of the first letter,
    // so it resolves to position 0.
    editor.drop(data, start.center() - QPoint(2, 0));
    EXPECT_EQ(editor.saveCalls, 0);
    EXPECT_EQ(editor.text(), QStringLiteral("[[Note]]one two three"));
}
