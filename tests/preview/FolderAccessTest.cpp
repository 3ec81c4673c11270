/*
 * Checks how folder grants are keyed and looked up, and how pasted images reach disk beside a
 * note. The grant tests go through a settings store, where one bookmark may be filed under two
 * folders. The paste tests call the save function with a fixed timestamp and read the outcome from
 * its result: markdown on success, an error description on a real failure. Each test that touches
 * disk works in its own temporary folder.
 */
#include "preview/FolderAccess.h"
#include "preview/PastedImages.h"

#include "platform/AtomicFileWrite.h"
#include "platform/UserDefaults.h"

#include "QStringPrinter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

TEST(FolderAccessTest, BookmarkKeys)
{
    struct Case
    {
        QString folder;
        QString key;
    };
    // The key is a prefix plus the path in URL-safe Base64 with its padding kept. The bytes "hy?"
    // end in the six-bit value 63, written "_" rather than "/", and "&A>" ends in 62, written "-"
    // rather than "+". The last row expects a trailing slash to make no difference to the key.
    const Case cases[] = {
        {QStringLiteral("/Volumes/Work/Notes"), QStringLiteral("folderBookmark_L1ZvbHVtZXMvV29yay9Ob3Rlcw==")},
        {QStringLiteral("/Volumes/Work/Why??"), QStringLiteral("folderBookmark_L1ZvbHVtZXMvV29yay9XaHk_Pw==")},
        {QStringLiteral("/Volumes/Work/Q&A>"), QStringLiteral("folderBookmark_L1ZvbHVtZXMvV29yay9RJkE-")},
        {QStringLiteral("/Volumes/Work/Notes/"), QStringLiteral("folderBookmark_L1ZvbHVtZXMvV29yay9Ob3Rlcw==")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        EXPECT_EQ(FolderAccess::bookmarkKey(c.folder), c.key);
    }
}

TEST(FolderAccessTest, ParentGrantIsStoredForBothFolders)
{
    QTemporaryDir folder;
    UserDefaults store(folder.filePath(QStringLiteral("settings.ini")));
    FolderAccess::storeBookmark(store, QStringLiteral("/home/u/docs"), QStringLiteral("/home/u/docs/notes"));
    EXPECT_EQ(FolderAccess::storedBookmark(store, QStringLiteral("/home/u/docs")), QByteArray("/home/u/docs"));
    EXPECT_EQ(FolderAccess::storedBookmark(store, QStringLiteral("/home/u/docs/notes")), QByteArray("/home/u/docs"));
    // The lookup must not climb or guess: a folder above the granted one has no bookmark.
    EXPECT_FALSE(FolderAccess::storedBookmark(store, QStringLiteral("/home/u")).has_value());
}

TEST(PastedImagesTest, TwoPastesInOneSecondKeepBothImages)
{
    QTemporaryDir folder;
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);

    // Passing the same second twice forces the name clash; the second save must take the suffix
    // "-1" instead of overwriting.
    const auto first = PastedImages::save(image, folder.path(), 1700000000);
    const auto second = PastedImages::save(image, folder.path(), 1700000000);
    EXPECT_EQ(first.markdown, QStringLiteral("![image-1700000000.png](images/image-1700000000.png)"));
    EXPECT_EQ(second.markdown, QStringLiteral("![image-1700000000-1.png](images/image-1700000000-1.png)"));
    EXPECT_TRUE(QImage(folder.filePath(QStringLiteral("images/image-1700000000.png"))).size() == QSize(4, 4));
    EXPECT_TRUE(QImage(folder.filePath(QStringLiteral("images/image-1700000000-1.png"))).size() == QSize(4, 4));
}

TEST(PastedImagesTest, FailuresWriteNothing)
{
    QTemporaryDir folder;
    // A file where the images folder should be: the folder cannot be made.
    QFile blocker(folder.filePath(QStringLiteral("images")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);

    const auto blocked = PastedImages::save(image, folder.path(), 1);
    EXPECT_FALSE(blocked.markdown.has_value());
    EXPECT_FALSE(blocked.errorDescription.isEmpty());

    // A null image is not reported as an error: both the markdown and the description stay empty.
    const auto empty = PastedImages::save(QImage(), folder.path(), 1);
    EXPECT_FALSE(empty.markdown.has_value());
    EXPECT_TRUE(empty.errorDescription.isEmpty());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("images")});
}

// A paste that fails half-way (a full disk) leaves no empty image behind and
// says why.
TEST(PastedImagesTest, AFullDiskLeavesNoImageAndSaysSo)
{
    QTemporaryDir folder;
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    AtomicFileWrite::setBeforeWriteHookForTests([](const QString &) { return ENOSPC; });
    const auto full = PastedImages::save(image, folder.path(), 1);
    // The hook is set through a static call and outlives this test's scope, so it is cleared
    // before the checks.
    AtomicFileWrite::setBeforeWriteHookForTests({});
    EXPECT_FALSE(full.markdown.has_value());
    EXPECT_TRUE(full.errorDescription.contains(QStringLiteral("Insufficient disk space")))
        << full.errorDescription.toStdString();
    // Hidden files are listed too, so a dot-named leftover would also fail the test.
    EXPECT_EQ(QDir(folder.filePath(QStringLiteral("images"))).entryList(QDir::Files | QDir::Hidden), QStringList());
}
