#include "platform/AtomicFileWrite.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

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

struct stat statOf(const QString &path)
{
    struct stat st = {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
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

// A file with a second name (a hard link) is written in place: both names
// show the new text, the file stays the same one, and no temporary file is
// left. A kill half-way would leave the whole new text beside it.
TEST(AtomicFileWriteTest, AHardLinkedFileIsWrittenInPlace)
{
    HookReset reset;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("doc.md"));
    const QString other = folder.filePath(QStringLiteral("other.md"));
    ASSERT_TRUE(writeFile(path, "old text, longer than the new"));
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    const ino_t inode = statOf(path).st_ino;

    QByteArray besideWhileCopying;
    AtomicFileWrite::setBeforePlaceHookForTests(
        [&](const QString &temporary) { besideWhileCopying = fileBytes(temporary); });
    EXPECT_EQ(AtomicFileWrite::write(path, "new"), 0);
    EXPECT_EQ(besideWhileCopying, QByteArray("new"));
    EXPECT_EQ(fileBytes(path), QByteArray("new"));
    EXPECT_EQ(fileBytes(other), QByteArray("new"));
    EXPECT_EQ(statOf(path).st_ino, inode);
    EXPECT_EQ(statOf(path).st_nlink, nlink_t(2));
    EXPECT_EQ(permissionsOf(path), mode_t(0640));
    EXPECT_EQ(namesIn(folder.path()), (QStringList{QStringLiteral("doc.md"), QStringLiteral("other.md")}));

    // Another program's write meanwhile is not overwritten in place either.
    AtomicFileWrite::Options options;
    options.unchangedSince = AtomicFileWrite::identityOf(path);
    AtomicFileWrite::setBeforePlaceHookForTests([&](const QString &) { writeFile(other, "theirs, longer"); });
    EXPECT_EQ(AtomicFileWrite::write(path, "mine", options), AtomicFileWrite::changedMeanwhile);
    EXPECT_EQ(fileBytes(path), QByteArray("theirs, longer"));
    EXPECT_EQ(namesIn(folder.path()), (QStringList{QStringLiteral("doc.md"), QStringLiteral("other.md")}));
}

// A file of another owner and group keeps both: the new file takes them
// where the system lets this user (here as the superuser), and a user it
// does not let writes the file in place. Only the superuser can make a file
// of another owner to try this with.
TEST(AtomicFileWriteTest, AReplacedFileKeepsItsOwnerAndGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs a file of another owner, which only the superuser can make";
    QTemporaryDir folder;
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0777), 0);
    const QString path = folder.filePath(QStringLiteral("doc.md"));
    ASSERT_TRUE(writeFile(path, "old"));
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 12345, 12346), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);

    const ino_t before = statOf(path).st_ino;
    EXPECT_EQ(AtomicFileWrite::write(path, "by the superuser"), 0);
    EXPECT_EQ(fileBytes(path), QByteArray("by the superuser"));
    EXPECT_NE(statOf(path).st_ino, before) << "replaced as a new file";
    EXPECT_EQ(statOf(path).st_uid, uid_t(12345));
    EXPECT_EQ(statOf(path).st_gid, gid_t(12346));
    EXPECT_EQ(permissionsOf(path), mode_t(0666));

    // A user who may write the file but not give a file its owner: this
    // binary again, as "nobody".
    const ino_t inode = statOf(path).st_ino;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TP_WRITE_AS_ANOTHER_USER"), path);
    child.setProcessEnvironment(environment);
    child.setChildProcessModifier([] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
    });
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=AtomicFileWriteTest.DISABLED_WriteAsAnotherUser")});
    ASSERT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    EXPECT_EQ(fileBytes(path), QByteArray("by another user"));
    EXPECT_EQ(statOf(path).st_ino, inode) << "written in place";
    EXPECT_EQ(statOf(path).st_uid, uid_t(12345));
    EXPECT_EQ(statOf(path).st_gid, gid_t(12346));
    EXPECT_EQ(namesIn(folder.path()), QStringList{QStringLiteral("doc.md")});
}

// The child of the test above.
TEST(AtomicFileWriteTest, DISABLED_WriteAsAnotherUser)
{
    const QString path = qEnvironmentVariable("TP_WRITE_AS_ANOTHER_USER");
    ASSERT_FALSE(path.isEmpty());
    ASSERT_NE(::geteuid(), uid_t(0));
    EXPECT_EQ(AtomicFileWrite::write(path, "by another user"), 0);
}

// Replacing a link itself: the file it leads to is neither written nor
// asked about, whatever its permissions.
TEST(AtomicFileWriteTest, AReplacedLinkLeavesItsTargetAsItIs)
{
    QTemporaryDir folder;
    const QString elsewhere = folder.filePath(QStringLiteral("elsewhere.txt"));
    const QString path = folder.filePath(QStringLiteral("doc.md"));
    ASSERT_TRUE(writeFile(elsewhere, "not mine"));
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0444), 0);
    ASSERT_TRUE(QFile::link(elsewhere, path));
    EXPECT_EQ(AtomicFileWrite::write(path, "mine", {.followLinks = false}), 0);
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(fileBytes(path), QByteArray("mine"));
    EXPECT_EQ(fileBytes(elsewhere), QByteArray("not mine"));
    EXPECT_EQ(permissionsOf(elsewhere), mode_t(0444));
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
