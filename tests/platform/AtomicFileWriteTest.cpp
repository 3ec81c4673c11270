#include "platform/AtomicFileWrite.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <functional>

#include <sys/stat.h>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

mode_t permissionsOf(const QString &path)
{
    struct stat st = {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

struct HookReset
{
    ~HookReset()
    {
        AtomicFileWrite::setBeforeWriteHookForTests({});
        AtomicFileWrite::setBeforePlaceHookForTests({});
    }
};

} // namespace

TEST(AtomicFileWriteTest, ReplacesKeepingPermissionsAndLinks)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("doc.md"));
    ASSERT_TRUE(writeFile(path, "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    EXPECT_EQ(AtomicFileWrite::write(path, "new"), 0);
    EXPECT_EQ(fileBytes(path), QByteArray("new"));
    EXPECT_EQ(permissionsOf(path), mode_t(0640));
    // An emptied document is written as an empty file.
    EXPECT_EQ(AtomicFileWrite::write(path, QByteArray()), 0);
    EXPECT_EQ(QFileInfo(path).size(), 0);
    EXPECT_EQ(AtomicFileWrite::write(path, "new"), 0);

    // A linked document stays a link; the file it points at changes.
    const QString link = folder.filePath(QStringLiteral("link.md"));
    ASSERT_TRUE(QFile::link(path, link));
    EXPECT_EQ(AtomicFileWrite::write(link, "through"), 0);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(fileBytes(path), QByteArray("through"));

    // Without following, the link itself is replaced and its target stays.
    EXPECT_EQ(AtomicFileWrite::write(link, "instead", {.followLinks = false}), 0);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(fileBytes(path), QByteArray("through"));
    EXPECT_EQ(namesIn(folder.path()), (QStringList{QStringLiteral("doc.md"), QStringLiteral("link.md")}));
}

TEST(AtomicFileWriteTest, CreateOnlyNeverReplaces)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("note.md"));
    const AtomicFileWrite::Options createOnly{.placement = AtomicFileWrite::Placement::createOnly};
    EXPECT_EQ(AtomicFileWrite::write(path, "first", createOnly), 0);
    EXPECT_EQ(AtomicFileWrite::write(path, "second", createOnly), EEXIST);
    EXPECT_EQ(fileBytes(path), QByteArray("first"));

    // A dangling link is a taken name too: nothing is written through it.
    const QString dangling = folder.filePath(QStringLiteral("dangling.md"));
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("nowhere.md")), dangling));
    EXPECT_EQ(AtomicFileWrite::write(dangling, "x", createOnly), EEXIST);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("nowhere.md"))));
    EXPECT_EQ(namesIn(folder.path()), (QStringList{QStringLiteral("dangling.md"), QStringLiteral("note.md")}));
}

// A write that dies half-way (a full disk here) leaves the old file whole,
// no temporary file and the error number of the cause.
TEST(AtomicFileWriteTest, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    HookReset reset;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("doc.md"));
    ASSERT_TRUE(writeFile(path, "old"));
    QString temporary;
    AtomicFileWrite::setBeforeWriteHookForTests([&](const QString &file) {
        temporary = file;
        return ENOSPC;
    });
    for (const auto placement : {AtomicFileWrite::Placement::replace, AtomicFileWrite::Placement::createOnly}) {
        EXPECT_EQ(AtomicFileWrite::write(path, "new", {.placement = placement}), ENOSPC);
        EXPECT_EQ(fileBytes(path), QByteArray("old"));
        EXPECT_EQ(namesIn(folder.path()), QStringList{QStringLiteral("doc.md")});
        EXPECT_TRUE(AtomicFileWrite::isTemporaryOf(QFileInfo(temporary).fileName(), QStringLiteral("doc.md")))
            << temporary.toStdString();
    }
}

// Another program's write that lands while the new bytes are being written
// (here: just before they are put in place) is never replaced when the write
// was told which file to expect; the temporary file goes.
TEST(AtomicFileWriteTest, AWriteLandingWhileWritingIsNeverReplaced)
{
    const struct
    {
        const char *name;
        std::function<void(const QString &path)> meanwhile;
        int error;
        QByteArray bytesAfter;
    } cases[] = {
        {"nothing", [](const QString &) {}, 0, "new"},
        {"rewritten in place", [](const QString &path) { writeFile(path, "theirs, longer"); },
         AtomicFileWrite::changedMeanwhile, "theirs, longer"},
        {"replaced by a file of the same size",
         [](const QString &path) {
             writeFile(path + QStringLiteral(".other"), "xyz");
             ::rename(QFile::encodeName(path + QStringLiteral(".other")).constData(),
                      QFile::encodeName(path).constData());
         },
         AtomicFileWrite::changedMeanwhile, "xyz"},
        {"deleted", [](const QString &path) { QFile::remove(path); }, AtomicFileWrite::changedMeanwhile,
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HookReset reset;
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("doc.md"));
        ASSERT_TRUE(writeFile(path, "old"));
        AtomicFileWrite::Options options;
        options.unchangedSince = AtomicFileWrite::identityOf(path);
        ASSERT_TRUE(options.unchangedSince);
        AtomicFileWrite::setBeforePlaceHookForTests([&](const QString &) { c.meanwhile(path); });
        EXPECT_EQ(AtomicFileWrite::write(path, "new", options), c.error);
        EXPECT_EQ(fileBytes(path), c.bytesAfter);
        const QStringList left = c.bytesAfter.isEmpty() ? QStringList() : QStringList{QStringLiteral("doc.md")};
        EXPECT_EQ(namesIn(folder.path()), left);
    }
    EXPECT_TRUE(AtomicFileWrite::failureText(AtomicFileWrite::changedMeanwhile, QStringLiteral("doc.md"))
                    .contains(QStringLiteral("changed by another program")));
}

TEST(AtomicFileWriteTest, FailureTextsNameTheCauseAndTheFile)
{
    const struct
    {
        int errorNumber;
        AtomicFileWrite::FailureCause cause;
        const char *words;
    } cases[] = {
        {ENOSPC, AtomicFileWrite::FailureCause::diskFull, "Insufficient disk space"},
        {EDQUOT, AtomicFileWrite::FailureCause::diskFull, "quota"},
        {EROFS, AtomicFileWrite::FailureCause::readOnly, "read-only"},
        {EACCES, AtomicFileWrite::FailureCause::accessDenied, "permission"},
        {EPERM, AtomicFileWrite::FailureCause::accessDenied, "permission"},
        {EIO, AtomicFileWrite::FailureCause::other, "could not be written"},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(AtomicFileWrite::causeOf(row.errorNumber), row.cause) << row.errorNumber;
        const QString text = AtomicFileWrite::failureText(row.errorNumber, QStringLiteral("notes.md"));
        EXPECT_TRUE(text.contains(QLatin1String(row.words))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("“notes.md”"))) << text.toStdString();
    }
}
