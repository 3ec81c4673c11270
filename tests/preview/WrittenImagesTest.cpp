// Image files written for a document's links go when the document closes
// without naming them, and only while they are exactly as written.
#include "preview/WrittenImages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

namespace {

// True only when every byte was taken; a file already there is emptied first.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// A file goes only if the saved text does not name it and it is unchanged since it was added.
// "PNG-other" and "PNG-bytes" are both nine bytes long, so size alone cannot tell that edit.
TEST(WrittenImagesTest, OnlyUnnamedFilesStillAsWrittenAreRemoved)
{
    const struct
    {
        const char *name;
        const char *fileName;
        const char *savedText;
        // Empty when nothing happened; the loop tests for that, as calling an empty std::function
        // throws.
        std::function<void(const QString &path)> afterWriting; // what happened to the file since
        bool removed;
    } cases[] = {
        {"link undone or not saved", "photo.png", "# Garden\n", {}, true},
        {"saved with its link", "photo.png", "![photo](images/photo.png)\n", {}, false},
        {"named in angle brackets", "my photo.png", "![p](<images/my photo.png>)\n", {}, false},
        {"named percent-encoded", "a<b>.png", "![p](images/a%3Cb%3E.png)\n", {}, false},
        {"another name only", "photo.png", "![p](images/photo-1.png)\n", {}, true},
        {"edited since: other bytes, same size", "photo.png", "",
         [](const QString &path) { writeFile(path, QByteArray("PNG-other")); }, false},
        {"touched since: same bytes, new time", "photo.png", "",
         [](const QString &path) {
             // Sets both times to 1000000 seconds after the epoch, far from the time of writing,
             // and leaves the bytes alone.
             const struct utimbuf times{1000000, 1000000};
             utime(QFile::encodeName(path).constData(), &times);
         },
         false},
        {"replaced by a link to another file", "photo.png", "",
         [](const QString &path) {
             // The target holds the same bytes, so reading through the link shows no difference in
             // content.
             const QString target = path + QStringLiteral(".keep");
             writeFile(target, QByteArray("PNG-bytes"));
             QFile::remove(path);
             QFile::link(target, path);
         },
         false},
        {"already gone", "photo.png", "", [](const QString &path) { QFile::remove(path); }, false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        const QString path = folder.filePath(QString::fromUtf8(row.fileName));
        ASSERT_TRUE(writeFile(path, QByteArray("PNG-bytes")));
        WrittenImages written;
        written.add(path);
        ASSERT_FALSE(written.isEmpty());
        if (row.afterWriting)
            row.afterWriting(path);
        // exists() follows links, so isSymLink() is needed to count a link whose target is gone.
        // Where the file itself is gone this is false, and the check after removal expects it to
        // stay so.
        const bool existedBefore = QFileInfo(path).exists() || QFileInfo(path).isSymLink();

        const QStringList removed = written.removeUnnamed(QString::fromUtf8(row.savedText));
        // Lists just what this call deleted: a file that was already gone is not reported.
        EXPECT_EQ(removed, row.removed ? QStringList{path} : QStringList{});
        EXPECT_EQ(QFileInfo(path).exists() || QFileInfo(path).isSymLink(), existedBefore && !row.removed);
        // The record is emptied whatever the outcome, so files that were kept are forgotten too.
        EXPECT_TRUE(written.isEmpty());
    }
}

// With no file on disk there is no written state to compare with later, so add leaves the record
// empty.
TEST(WrittenImagesTest, AFileThatIsNotThereIsNotRemembered)
{
    QTemporaryDir folder;
    WrittenImages written;
    written.add(folder.filePath(QStringLiteral("missing.png")));
    EXPECT_TRUE(written.isEmpty());
}

// The "images" folder a drop made goes with the copies it held, and only
// when nothing else is left in it.
TEST(WrittenImagesTest, AnImagesFolderADropMadeGoesWhenLeftEmpty)
{
    const struct
    {
        const char *name;
        const char *savedText;
        // nullptr when the user added nothing.
        const char *otherFile; // put into the folder by the user since
        bool folderRemoved;
    } cases[] = {
        {"copy dropped again", "# Notes\n", nullptr, true},
        {"copy kept", "![p](images/photo.png)\n", nullptr, false},
        {"the user's own file beside it", "# Notes\n", "mine.png", false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        QTemporaryDir document;
        const QString images = document.filePath(QStringLiteral("images"));
        ASSERT_TRUE(QDir().mkpath(images));
        const QString path = images + QStringLiteral("/photo.png");
        ASSERT_TRUE(writeFile(path, QByteArray("PNG-bytes")));
        WrittenImages written;
        // The second argument says that the drop made the folder, which allows its removal once
        // the copy is gone and nothing else is inside.
        written.add(path, true);
        if (row.otherFile)
            ASSERT_TRUE(writeFile(images + QLatin1Char('/') + QString::fromUtf8(row.otherFile), "mine"));

        written.removeUnnamed(QString::fromUtf8(row.savedText));
        // In the last row the copy is unnamed as in the first, and mine.png alone keeps the
        // folder.
        EXPECT_EQ(QFileInfo::exists(images), !row.folderRemoved);
    }

    // A folder that was there before the drop stays, even when left empty.
    QTemporaryDir document;
    const QString images = document.filePath(QStringLiteral("images"));
    ASSERT_TRUE(QDir().mkpath(images));
    WrittenImages written;
    ASSERT_TRUE(writeFile(images + QStringLiteral("/photo.png"), "PNG"));
    written.add(images + QStringLiteral("/photo.png"), false);
    // Empty text names no file, so the copy is due to go; the false given to add is what keeps the
    // folder.
    written.removeUnnamed(QString());
    EXPECT_TRUE(QFileInfo::exists(images));
}
