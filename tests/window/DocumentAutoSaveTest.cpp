#include "platform/AtomicFileWrite.h"
#include "window/DocumentAutoSave.h"

#include "FileBytes.h"
#include "FullDisk.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

ino_t inodeOf(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// A document as the window hands it over: its file, its text, the stamp of
// the file as last read or written, and its edited mark.
struct FakeDocument
{
    QString path;
    QString text;
    FileStamp stamp;
    bool edited = false;

    DocumentAutoSave::Document handle()
    {
        return {[this] { return path; }, [this] { return text; }, [this] { return stamp; },
                [this] { return edited; }, [] { return true; }};
    }

    // A file holding `bytes`, read as the window reads it.
    static FakeDocument read(const QString &path, const QByteArray &bytes)
    {
        FakeDocument document;
        document.path = path;
        if (putFileBytes(path, bytes))
            document.text = QString::fromUtf8(bytes);
        document.stamp = FileStamp::of(path);
        return document;
    }

    // The user types: the text changes and the saver hears of it.
    void type(DocumentAutoSave &saver, const QString &next)
    {
        text = next;
        edited = true;
        saver.textChanged();
    }
};

// Starts a save and waits for its result.
DocumentAutoSave::Result saveAndWaitForResult(DocumentAutoSave &saver)
{
    QSignalSpy finished(&saver, &DocumentAutoSave::finished);
    saver.saveSoon();
    EXPECT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, 60000));
    return finished.isEmpty() ? DocumentAutoSave::Result() : finished.constLast().constFirst().value<AutoSaveResult>();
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

// The job itself: the file is written only while it is what the window last
// read or wrote, and not at all when it holds the text already.
TEST(DocumentAutoSaveTest, WritesTheFileOnlyWhileItIsAsTheWindowLeftIt)
{
    using Outcome = DocumentAutoSave::Outcome;
    // `whileWriting`: another program writes while the save writes its
    // temporary file, after the save compared the file.
    // `changedInPlace`: the same number of bytes, the file's time put back,
    // so that only the bytes tell.
    // `writtenBack`: deleted and written again with the same bytes and a
    // later time, as a version-control checkout does: still the window's own.
    enum class Meanwhile {
        nothing,
        changed,
        changedInPlace,
        deleted,
        writtenBack,
        changedWhileWriting,
        deletedWhileWriting
    };
    const struct
    {
        const char *name;
        Meanwhile meanwhile;
        QString text;
        Outcome outcome;
        QByteArray bytesAfter;
    } cases[] = {
        {"edited", Meanwhile::nothing, QStringLiteral("mine, edited"), Outcome::written, "mine, edited"},
        {"same text", Meanwhile::nothing, QStringLiteral("mine"), Outcome::unchanged, "mine"},
        {"changed by another program", Meanwhile::changed, QStringLiteral("mine, edited"), Outcome::changedOnDisk,
         "theirs"},
        {"changed in place by another program", Meanwhile::changedInPlace, QStringLiteral("mine, edited"),
         Outcome::changedOnDisk, "mind"},
        {"deleted by another program", Meanwhile::deleted, QStringLiteral("mine, edited"), Outcome::deletedOnDisk,
         "<missing>"},
        {"written back with the same bytes", Meanwhile::writtenBack, QStringLiteral("mine, edited"), Outcome::written,
         "mine, edited"},
        {"written back, same text", Meanwhile::writtenBack, QStringLiteral("mine"), Outcome::unchanged, "mine"},
        {"changed while the save writes", Meanwhile::changedWhileWriting, QStringLiteral("mine, edited"),
         Outcome::changedOnDisk, "theirs"},
        {"deleted while the save writes", Meanwhile::deletedWhileWriting, QStringLiteral("mine, edited"),
         Outcome::changedOnDisk, "<missing>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("note.md"));
        ASSERT_TRUE(putFileBytes(path, "mine"));
        const FileStamp read = FileStamp::of(path);
        if (c.meanwhile == Meanwhile::changed) {
            ASSERT_TRUE(putFileBytes(path, "theirs"));
        }
        if (c.meanwhile == Meanwhile::changedInPlace) {
            ASSERT_TRUE(putFileBytesUnderTheOldTime(path, "mind"));
        }
        if (c.meanwhile == Meanwhile::deleted) {
            ASSERT_TRUE(QFile::remove(path));
        }
        if (c.meanwhile == Meanwhile::writtenBack) {
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(putFileBytes(path, "mine"));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(read.modified.addSecs(3), QFileDevice::FileModificationTime));
        }
        const ino_t inode = inodeOf(path);
        const HookReset reset;
        AtomicFileWrite::setBeforePlaceHookForTests([&](const QString &) {
            if (c.meanwhile == Meanwhile::changedWhileWriting)
                putFileBytes(path, "theirs");
            if (c.meanwhile == Meanwhile::deletedWhileWriting)
                QFile::remove(path);
        });

        DocumentAutoSave::Result job;
        job.path = path;
        job.text = c.text;
        const DocumentAutoSave::Result result = DocumentAutoSave::run(job, read);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(bytesOfFile(path), c.bytesAfter);
        if (c.outcome == Outcome::unchanged) {
            EXPECT_EQ(inodeOf(path), inode) << "nothing was written";
        }
        if (c.outcome == Outcome::written || c.outcome == Outcome::unchanged) {
            EXPECT_EQ(result.stamp, FileStamp::of(path));
        }
        EXPECT_LE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left";
    }
}

// A full disk: the file stays whole, the user is told once however often it
// fails, nothing is tried again until the next edit, and the next success
// ends the streak (a later failure is told again).
TEST(DocumentAutoSaveTest, AFailedWriteKeepsTheFileSaysSoOnceAndIsTriedAgainAfterTheNextEdit)
{
    QTemporaryDir folder;
    FakeDocument document = FakeDocument::read(folder.filePath(QStringLiteral("note.md")), "first");
    ASSERT_EQ(document.text, QStringLiteral("first"));
    DocumentAutoSave saver(document.handle());
    QSignalSpy told(&saver, &DocumentAutoSave::failedFirstTime);
    std::optional<FullDisk> full(std::in_place);

    for (const QString &text : {QStringLiteral("second"), QStringLiteral("third")}) {
        document.type(saver, text);
        EXPECT_EQ(saveAndWaitForResult(saver).outcome, DocumentAutoSave::Outcome::failed);
        EXPECT_EQ(bytesOfFile(document.path), QByteArray("first"));
    }
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.constFirst().constFirst().toString().contains(QStringLiteral("disk space")))
        << told.constFirst().constFirst().toString().toStdString();
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size() == 1) << "no temporary file left";

    // Without an edit nothing is tried.
    full.reset();
    QSignalSpy finished(&saver, &DocumentAutoSave::finished);
    saver.saveSoon();
    EXPECT_FALSE(saver.isWriting());
    EXPECT_TRUE(finished.isEmpty());

    document.type(saver, QStringLiteral("fourth"));
    const DocumentAutoSave::Result saved = saveAndWaitForResult(saver);
    EXPECT_EQ(saved.outcome, DocumentAutoSave::Outcome::written);
    EXPECT_EQ(bytesOfFile(document.path), QByteArray("fourth"));
    document.stamp = saved.stamp;

    const HookReset reset;
    AtomicFileWrite::setBeforeWriteHookForTests([](const QString &) { return EACCES; });
    document.type(saver, QStringLiteral("fifth"));
    saveAndWaitForResult(saver);
    EXPECT_EQ(told.size(), 2) << "a new failure after a success is told again";
}

// Keys typed while a write runs go into the next write, which follows on its
// own and never lands before the earlier one.
TEST(DocumentAutoSaveTest, TextTypedDuringAWriteIsSavedNextInOrder)
{
    QTemporaryDir folder;
    FakeDocument document = FakeDocument::read(folder.filePath(QStringLiteral("note.md")), "a");
    ASSERT_EQ(document.text, QStringLiteral("a"));
    DocumentAutoSave saver(document.handle());
    // The window takes each written stamp, as it does.
    QObject::connect(&saver, &DocumentAutoSave::finished, &saver, [&](const AutoSaveResult &result) {
        if (result.outcome == DocumentAutoSave::Outcome::written)
            document.stamp = result.stamp;
    });

    QSemaphore entered;
    QSemaphore release;
    const HookReset reset;
    AtomicFileWrite::setBeforeWriteHookForTests([&](const QString &) {
        entered.release();
        release.acquire();
        return 0;
    });
    QSignalSpy finished(&saver, &DocumentAutoSave::finished);
    document.type(saver, QStringLiteral("ab"));
    saver.saveSoon();
    ASSERT_TRUE(entered.tryAcquire(1, 60000));
    ASSERT_TRUE(saver.isWriting());
    document.type(saver, QStringLiteral("abc"));
    saver.saveSoon();
    release.release(2);
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 2; }, 60000));
    EXPECT_EQ(finished.at(0).constFirst().value<AutoSaveResult>().text, QStringLiteral("ab"));
    EXPECT_EQ(finished.at(1).constFirst().value<AutoSaveResult>().text, QStringLiteral("abc"));
    EXPECT_EQ(bytesOfFile(document.path), QByteArray("abc"));
}

// An untitled text is kept in its recovery copy, the user's alone to read,
// named only once there is text to keep; taken back to nothing, or never
// edited, it has no copy.
TEST(DocumentAutoSaveTest, AnUntitledTextIsKeptInItsRecoveryCopy)
{
    QTemporaryDir folder;
    FakeDocument document;
    DocumentAutoSave saver(document.handle());
    const QString copy = folder.filePath(QStringLiteral("copy.md"));
    int named = 0;
    saver.setRecoveryPath([&] {
        ++named;
        return RecoveryCopyPlace{copy, {}};
    });

    // A text put in that is no edit of the user's (a template) keeps nothing.
    saver.textChanged();
    saver.saveSoon();
    EXPECT_FALSE(saver.isWriting());
    EXPECT_EQ(named, 0);

    document.type(saver, QStringLiteral("draft"));
    EXPECT_TRUE(saveAndWaitForResult(saver).recoveryCopy);
    EXPECT_EQ(bytesOfFile(copy), QByteArray("draft"));
    EXPECT_EQ(QFileInfo(copy).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_FALSE(saver.saveAndWait()) << "closing an edited untitled document still asks";

    document.text.clear();
    document.edited = false;
    saver.textChanged();
    saveAndWaitForResult(saver);
    EXPECT_FALSE(QFileInfo::exists(copy));
}

// A copy recovered from an earlier run holds the text shown already: it is
// written again only after the next edit.
TEST(DocumentAutoSaveTest, ARecoveredCopyIsNotWrittenAgainUntilAnEdit)
{
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("copy.md"));
    ASSERT_TRUE(putFileBytes(copy, "recovered"));
    FakeDocument document;
    DocumentAutoSave saver(document.handle());
    // The window puts the text in (a change) and then takes the copy.
    document.type(saver, QStringLiteral("recovered"));
    saver.adoptRecoveryCopy(copy);
    const ino_t inode = inodeOf(copy);
    saver.saveSoon();
    EXPECT_FALSE(saver.isWriting());
    EXPECT_EQ(inodeOf(copy), inode);

    document.type(saver, QStringLiteral("recovered, edited"));
    EXPECT_EQ(saveAndWaitForResult(saver).path, copy);
    EXPECT_EQ(bytesOfFile(copy), QByteArray("recovered, edited"));
}

// Steady typing, with no pause long enough for the usual save, is saved all
// the same once edits have kept coming for the longest wait: later keys do
// not push it back.
TEST(DocumentAutoSaveTest, SteadyTypingIsSavedAtTheLongestWait)
{
    QTemporaryDir folder;
    FakeDocument document = FakeDocument::read(folder.filePath(QStringLiteral("note.md")), "note");
    DocumentAutoSave saver(document.handle());
    // This binary's pause is an hour: only the longest wait can save here.
    saver.setLongestWaitMs(300);
    QString typed = document.text;
    EXPECT_TRUE(waitUntil([&] {
        typed += QLatin1Char('x');
        document.type(saver, typed);
        return bytesOfFile(document.path).size() > 4;
    }, 30000));
    EXPECT_TRUE(bytesOfFile(document.path).startsWith("notex"));
}

// When the system ends the program, the file and an untitled text's copy
// take what was typed at once, on the calling thread; a file another
// program changed is left as it is.
TEST(DocumentAutoSaveTest, SavingBeforeTheEndWritesAtOnceButNeverOverAnotherProgramsChange)
{
    QTemporaryDir folder;
    FakeDocument note = FakeDocument::read(folder.filePath(QStringLiteral("note.md")), "note");
    DocumentAutoSave noteSaver(note.handle());
    note.type(noteSaver, QStringLiteral("typed note"));
    noteSaver.saveBeforeEnding();
    EXPECT_EQ(bytesOfFile(note.path), QByteArray("typed note"));

    FakeDocument changed = FakeDocument::read(folder.filePath(QStringLiteral("changed.md")), "mine");
    DocumentAutoSave changedSaver(changed.handle());
    changed.type(changedSaver, QStringLiteral("typed mine"));
    ASSERT_TRUE(putFileBytes(changed.path, "theirs, longer"));
    changedSaver.saveBeforeEnding();
    EXPECT_EQ(bytesOfFile(changed.path), QByteArray("theirs, longer"));

    FakeDocument untitled;
    DocumentAutoSave untitledSaver(untitled.handle());
    const QString copy = folder.filePath(QStringLiteral("copy.md"));
    untitledSaver.setRecoveryPath([&] { return RecoveryCopyPlace{copy, {}}; });
    untitled.type(untitledSaver, QStringLiteral("draft"));
    untitledSaver.saveBeforeEnding();
    EXPECT_EQ(bytesOfFile(copy), QByteArray("draft"));
}

// An untitled text that cannot get a copy (its folder cannot be made) is
// told once with the cause; the next edit asks for a place again, and once
// there is one the text is kept.
TEST(DocumentAutoSaveTest, AnUntitledTextWithNoPlaceForItsCopyIsToldOnceAndTriedAfterTheNextEdit)
{
    QTemporaryDir folder;
    FakeDocument document;
    DocumentAutoSave saver(document.handle());
    const QString copy = folder.filePath(QStringLiteral("copy.md"));
    bool writable = false;
    int asked = 0;
    saver.setRecoveryPath([&] {
        ++asked;
        return writable ? RecoveryCopyPlace{copy, {}}
                        : RecoveryCopyPlace{{}, QStringLiteral("“/data” cannot be made: Not a directory")};
    });
    QSignalSpy told(&saver, &DocumentAutoSave::failedFirstTime);

    document.type(saver, QStringLiteral("one"));
    saver.saveSoon();
    ASSERT_EQ(told.size(), 1);
    const QString message = told.constFirst().constFirst().toString();
    EXPECT_TRUE(message.contains(QStringLiteral("not kept safe"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Not a directory"))) << message.toStdString();

    saver.saveSoon();
    EXPECT_EQ(asked, 1) << "not asked again without an edit";
    document.type(saver, QStringLiteral("one two"));
    saver.saveSoon();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(told.size(), 1) << "told once while the trouble lasts";

    writable = true;
    document.type(saver, QStringLiteral("one two three"));
    EXPECT_TRUE(saveAndWaitForResult(saver).recoveryCopy);
    EXPECT_EQ(bytesOfFile(copy), QByteArray("one two three"));
}

// When the system ends the program, an edited text its file cannot take (a
// change of another program's holds it, or the file cannot be written) goes
// to a recovery copy that names the file; the file is left as it is. Once
// the file takes the text after all, the copy goes.
TEST(DocumentAutoSaveTest, TextItsFileCannotTakeAtTheEndGoesToACopyNamingTheFile)
{
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("copy.md"));
    const auto keptIn = [&](DocumentAutoSave &saver) {
        saver.setRecoveryPath([&] { return RecoveryCopyPlace{copy, {}, {}}; });
    };

    // Held by another program's change found before the end.
    FakeDocument held = FakeDocument::read(folder.filePath(QStringLiteral("held.md")), "mine");
    DocumentAutoSave heldSaver(held.handle());
    keptIn(heldSaver);
    held.type(heldSaver, QStringLiteral("typed mine"));
    ASSERT_TRUE(putFileBytes(held.path, "theirs"));
    EXPECT_EQ(saveAndWaitForResult(heldSaver).outcome, AutoSaveResult::Outcome::changedOnDisk);
    ASSERT_TRUE(heldSaver.isHeld());
    held.type(heldSaver, QStringLiteral("more typed mine"));
    heldSaver.saveBeforeEnding();
    EXPECT_EQ(bytesOfFile(held.path), QByteArray("theirs"));
    EXPECT_EQ(bytesOfFile(copy), QByteArray("more typed mine"));
    EXPECT_EQ(bytesOfFile(DocumentAutoSave::fileRecordOf(copy)), held.path.toUtf8());
    EXPECT_EQ(QFileInfo(copy).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    // The program went on after all (the session asked only to save): the
    // window settles the change, and the copy has nothing left to offer.
    heldSaver.noteSettledByWindow();
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_FALSE(QFileInfo::exists(DocumentAutoSave::fileRecordOf(copy)));

    // Found changed only by the last save.
    FakeDocument late = FakeDocument::read(folder.filePath(QStringLiteral("late.md")), "mine");
    DocumentAutoSave lateSaver(late.handle());
    keptIn(lateSaver);
    late.type(lateSaver, QStringLiteral("typed late"));
    ASSERT_TRUE(putFileBytes(late.path, "theirs"));
    lateSaver.saveBeforeEnding();
    EXPECT_EQ(bytesOfFile(late.path), QByteArray("theirs"));
    EXPECT_EQ(bytesOfFile(copy), QByteArray("typed late"));
    EXPECT_EQ(bytesOfFile(DocumentAutoSave::fileRecordOf(copy)), late.path.toUtf8());
}

// A file that cannot be written at the end (its disk is full): the text
// goes to a copy naming the file.
TEST(DocumentAutoSaveTest, TextAFailingFileCannotTakeAtTheEndGoesToACopy)
{
    QTemporaryDir folder;
    const QString full = folder.filePath(QStringLiteral("full"));
    ASSERT_TRUE(QDir().mkpath(full));
    FakeDocument note = FakeDocument::read(full + QStringLiteral("/note.md"), "note");
    const QString copy = folder.filePath(QStringLiteral("copy.md"));
    DocumentAutoSave saver(note.handle());
    saver.setRecoveryPath([&] { return RecoveryCopyPlace{copy, {}, {}}; });
    note.type(saver, QStringLiteral("typed note"));
    const HookReset reset;
    // Only the note's disk is full.
    AtomicFileWrite::setBeforeWriteHookForTests(
        [&](const QString &temporary) { return QFileInfo(temporary).absolutePath() == full ? ENOSPC : 0; });
    saver.saveBeforeEnding();
    EXPECT_EQ(bytesOfFile(note.path), QByteArray("note"));
    EXPECT_EQ(bytesOfFile(copy), QByteArray("typed note"));
    EXPECT_EQ(bytesOfFile(DocumentAutoSave::fileRecordOf(copy)), note.path.toUtf8());
}
