/*
 * Saves and loads documents in a temporary folder and checks the bytes on disk, the error returned
 * and whether a save notification was scheduled. A successful write leaves the debouncer pending;
 * a failed one must leave both the debouncer and the old file as they were. The last tests drive
 * the debouncer alone, counting the posts that reach the notification center.
 */
#include "document/MarkdownDocument.h"
#include "document/SaveNotificationDebouncer.h"
#include "platform/AtomicFileWrite.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "TestSupport.h"

namespace {

// A file that can't be opened gives an empty array, just as an empty file does, so only a
// comparison with non-empty bytes also shows that the file exists.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held, and counts a short write as a failure. The local QFile closes on
// return, so the bytes are handed over before the caller reads the path again.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Counts "com.vesk.documentDidSave" posts while it lives.
struct SaveCounter
{
    SaveCounter()
    {
        // The callback keeps `this`, so the counter has to stay where it was built; its QObject
        // member already rules out copying and moving it.
        NotificationCenter::defaultCenter().observe(Notifications::documentDidSave, &context,
                                                    [this](const QVariant &) { ++count; });
    }
    QObject context;
    int count = 0;
};

} // namespace

TEST(MarkdownDocument, ReadWriteRoundTripKeepsBytes)
{
    // Each row would change under a helpful conversion: CRLF or mixed line ends made uniform, a
    // byte-order mark dropped, or a character outside the 16-bit range (four bytes in UTF-8, two
    // code units in a QString) split.
    const QByteArray cases[] = {
        "",
        "# Title\r\n\r\nCRLF line\r\n",
        "mixed\nends\r\nhere",
        "\xEF\xBB\xBF# with a byte-order mark\n",
        "caf\xC3\xA9 \xF0\x9F\x98\x80\n",
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.md"));
    SaveNotificationDebouncer debouncer;
    for (const QByteArray &bytes : cases) {
        ASSERT_TRUE(writeBytes(path, bytes));
        const auto read = MarkdownDocument::read(path);
        ASSERT_TRUE(std::holds_alternative<MarkdownDocument>(read)) << bytes.toStdString();
        const MarkdownDocument &document = std::get<MarkdownDocument>(read);
        EXPECT_EQ(document.content.toUtf8(), bytes);
        // Reading from a path doesn't record that path in the document.
        EXPECT_FALSE(document.fileURL.has_value());
        EXPECT_EQ(document.write(path, debouncer), std::nullopt);
        EXPECT_EQ(fileBytes(path), bytes);
    }
}

TEST(MarkdownDocument, ReadFailures)
{
    QTemporaryDir dir;
    const QString latin1 = dir.filePath(QStringLiteral("latin1.txt"));
    // In UTF-8, 0xE9 opens a three-byte sequence, and the line feed after it can't continue one,
    // so the text is invalid rather than merely odd.
    ASSERT_TRUE(writeBytes(latin1, "caf\xE9\n"));
    const QString truncated = dir.filePath(QStringLiteral("truncated.md"));
    // The text stops after two bytes of a three-byte sequence, so only the end of the file shows
    // the error.
    ASSERT_TRUE(writeBytes(truncated, "ok \xE2\x82"));
    // Undecodable bytes, a folder and a missing file all end in the same message.
    for (const QString &path : {latin1, truncated, dir.path(), dir.filePath(QStringLiteral("missing.md"))}) {
        const auto read = MarkdownDocument::read(path);
        ASSERT_TRUE(std::holds_alternative<DocumentError>(read)) << path.toStdString();
        EXPECT_EQ(std::get<DocumentError>(read).errorDescription(), QStringLiteral("Unable to read the file contents."));
    }
}

TEST(MarkdownDocument, FailedWriteKeepsFileAndAnnouncesNothing)
{
    QTemporaryDir dir;
    SaveNotificationDebouncer debouncer;
    MarkdownDocument document = MarkdownDocument::makeEmpty();

    // Half of a surrogate pair has no UTF-8 form, so encoding has to fail before the existing file
    // is touched.
    document.content = QStringLiteral("lone ") + QChar(0xD800);
    const QString path = dir.filePath(QStringLiteral("doc.md"));
    ASSERT_TRUE(writeBytes(path, "old"));
    EXPECT_EQ(document.write(path, debouncer), DocumentError{DocumentError::unableToEncodeContent});
    EXPECT_EQ(fileBytes(path), QByteArray("old"));

    document.content = QStringLiteral("fine");
    const QString noFolder = dir.filePath(QStringLiteral("missing/doc.md"));
    EXPECT_EQ(document.write(noFolder, debouncer), DocumentError{DocumentError::fileNotFound});
    EXPECT_FALSE(debouncer.isPending());

    // The same document and debouncer now succeed, which shows that the earlier failures were what
    // kept the debouncer idle.
    EXPECT_EQ(document.write(path, debouncer), std::nullopt);
    EXPECT_TRUE(debouncer.isPending());
}

// A save that fails on a full disk, a quota, a read-only disk or denied
// access says so, with the file's name, and keeps the old file.
TEST(MarkdownDocument, FailedWriteNamesTheCause)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.md"));
    ASSERT_TRUE(writeBytes(path, "old"));
    MarkdownDocument document = MarkdownDocument::makeEmpty();
    document.content = QStringLiteral("new");
    SaveNotificationDebouncer debouncer;
    // The kind alone doesn't tell the cause: a full disk and a quota share
    // `unableToEncodeContent`, so the description must name the real reason and never speak of
    // encoding.
    const struct
    {
        int errorNumber;
        DocumentError::Kind kind;
        const char *words;
    } cases[] = {
        {ENOSPC, DocumentError::unableToEncodeContent, "Insufficient disk space"},
        {EDQUOT, DocumentError::unableToEncodeContent, "quota"},
        {EROFS, DocumentError::accessDenied, "read-only"},
        {EACCES, DocumentError::accessDenied, "permission"},
    };
    for (const auto &row : cases) {
        // The hook's return value stands in for the system's error number. It outlives the call
        // and refers to `row`, so it is cleared before any assertion can leave the test early.
        AtomicFileWrite::setBeforeWriteHookForTests([&](const QString &) { return row.errorNumber; });
        const std::optional<DocumentError> error = document.write(path, debouncer);
        AtomicFileWrite::setBeforeWriteHookForTests({});
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind, row.kind);
        const QString text = error->errorDescription();
        EXPECT_TRUE(text.contains(QLatin1String(row.words)) && text.contains(QStringLiteral("“notes.md”")))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("encode"))) << text.toStdString();
        EXPECT_EQ(fileBytes(path), QByteArray("old"));
    }
    EXPECT_FALSE(debouncer.isPending());
    // Hidden files are counted too, so a temporary file left behind by a failed save would make
    // this more than the one `notes.md`.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(MarkdownDocument, EqualityIgnoresModifiedAt)
{
    MarkdownDocument a = MarkdownDocument::makeEmpty();
    MarkdownDocument b = a;
    b.modifiedAt = a.modifiedAt.addSecs(60);
    EXPECT_EQ(a, b);
    // Equal documents must hash alike, or a QHash would keep two entries for one key; the hash
    // therefore has to leave out the time as well.
    EXPECT_EQ(qHash(a), qHash(b));
    b.content = QStringLiteral("x");
    EXPECT_NE(a, b);
}

TEST(MarkdownDocument, ContentTypes)
{
    EXPECT_EQ(MarkdownDocument::markdownContentType().name(), QStringLiteral("text/markdown"));
    const QList<QMimeType> &types = MarkdownDocument::readableContentTypes();
    // Order matters as well as content: Markdown comes first and YAML last, and the writable list
    // must match it entry for entry.
    ASSERT_EQ(types.size(), 7);
    EXPECT_EQ(types.first(), MarkdownDocument::markdownContentType());
    EXPECT_EQ(types.last(), MarkdownDocument::yamlContentType());
    EXPECT_TRUE(MarkdownDocument::yamlContentType().inherits(QStringLiteral("text/plain")));
    EXPECT_EQ(MarkdownDocument::writableContentTypes(), types);
}

TEST(SaveNotificationDebouncer, FoldsBurstsIntoOnePost)
{
    // Each row: the scheduling calls, with a flush (the 0.2 s passing) where
    // the burst ends; expected posts.
    const std::pair<const char *, int> cases[] = {
        {"ss|", 1},
        {"s|s|", 2},
        {"|", 0},
        {"sss", 0},
    };
    for (const auto &[script, expected] : cases) {
        SaveNotificationDebouncer debouncer;
        SaveCounter counter;
        // Nothing here waits or processes events, so a flush is what ends a burst. "s|s|" posts
        // twice because each call is flushed by itself, "|" has nothing to post, and "sss" is
        // still waiting when the count is read.
        for (const char *step = script; *step; ++step) {
            if (*step == 's')
                debouncer.scheduleNotification();
            else
                debouncer.flush();
        }
        EXPECT_EQ(counter.count, expected) << script;
    }
}

TEST(SaveNotificationDebouncer, PostsOnMainThreadForWriterThreads)
{
    SaveNotificationDebouncer debouncer;
    SaveCounter counter;
    std::thread writer([&] { debouncer.scheduleNotification(); });
    writer.join();
    // Once the writer has been joined, its request must already be visible from this thread. The
    // post then has to come without a flush and after the thread that asked for it has ended.
    EXPECT_TRUE(debouncer.isPending());
    ASSERT_TRUE(waitUntil([&] { return counter.count == 1; }));
}
