#include "app/AppDelegate.h"
#include "app/DocumentWindow.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/MarkdownEditorView.h"
#include "platform/AtomicFileWrite.h"
#include "platform/UserDefaults.h"
#include "window/DocumentAutoSave.h"
#include "window/MainWindowView.h"
#include "window/NoticeViews.h"
#include "window/WindowNotices.h"
#include "window/WindowState.h"

#include "ModalQuestions.h"
#include "FileBytes.h"
#include "FullDisk.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <utility>

namespace {

constexpr int hourMs = 60 * 60 * 1000;

// A shell with its own settings and recovery folder, and "note.md" holding
// "note" open in its window, shown and active.
// The bytes of the recovery copies under `root`.
QList<QByteArray> recoveryCopies(const QString &root)
{
    QList<QByteArray> copies;
    QDirIterator found(root, {QStringLiteral("*.md")}, QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext())
        copies.append(bytesOfFile(found.next()));
    return copies;
}

struct NoteSession
{
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("s.ini"))};
    AppDelegate delegate{defaults, nullptr, dir.filePath(QStringLiteral("Recovery"))};
    QString path = dir.filePath(QStringLiteral("note.md"));
    QPointer<MainWindowView> view;
    QPointer<DocumentWindow> window;

    explicit NoteSession(const QByteArray &bytes = "note")
    {
        EXPECT_TRUE(putFileBytes(path, bytes));
        view = delegate.openFile(path);
        window = delegate.windows().value(0);
        if (!view || !window)
            return;
        window->show();
        window->activateWindow();
        EXPECT_TRUE(waitUntil([&] { return view->editorCoordinator() && window->isActiveWindow(); }));
    }
    ~NoteSession()
    {
        for (DocumentWindow *open : delegate.windows()) {
            for (MainWindowView *tab : open->views())
                tab->state()->setHasUnsavedChanges(false);
            delete open;
        }
    }

    // The user types at the start of the text.
    void type(const QString &keys) const
    {
        HighlightingTextView *text = view->editor()->textView();
        text->setFocus();
        text->moveCursor(QTextCursor::Start);
        QTest::keyClicks(text, keys);
    }
};

} // namespace

// Each moment that saves a document with a file writes what was typed, and
// none of them asks anything.
TEST(AutoSaveWiringTest, APauseLeavingTheWindowClosingItsTabAndQuittingSaveTheFile)
{
    enum class Moment { pause, focusOut, closeTab, quit };
    const struct
    {
        const char *name;
        Moment moment;
    } moments[] = {{"pause", Moment::pause}, {"focus out", Moment::focusOut}, {"close", Moment::closeTab},
                   {"quit", Moment::quit}};
    for (const auto &m : moments) {
        SCOPED_TRACE(m.name);
        NoteSession s;
        ASSERT_TRUE(s.view);
        // Only the pause row has the real pause (this binary's windows wait
        // an hour): the others must save on their own moment.
        if (m.moment == Moment::pause)
            s.view->autoSave()->setPauseMs(DocumentAutoSave::pauseMs);
        const ModalQuestions questions({});
        s.type(QStringLiteral("typed "));
        ASSERT_TRUE(s.view->state()->hasUnsavedChanges());
        ASSERT_EQ(bytesOfFile(s.path), QByteArray("note"));

        switch (m.moment) {
        case Moment::pause:
            break;
        case Moment::focusOut: {
            QWidget other;
            other.show();
            other.activateWindow();
            ASSERT_TRUE(waitUntil([&] { return !s.window->isActiveWindow(); }));
            break;
        }
        case Moment::closeTab:
            EXPECT_TRUE(s.window->closeDocument(s.view));
            EXPECT_EQ(bytesOfFile(s.path), QByteArray("typed note")) << "written before the tab went";
            break;
        case Moment::quit:
            s.delegate.quit();
            EXPECT_EQ(bytesOfFile(s.path), QByteArray("typed note")) << "written before the program ended";
            EXPECT_TRUE(waitUntil([&] { return s.delegate.windows().isEmpty(); }));
            break;
        }
        EXPECT_TRUE(waitUntil([&] { return bytesOfFile(s.path) == QByteArray("typed note"); }, 20000));
        if (s.view) {
            EXPECT_TRUE(waitUntil([&] { return !s.view->state()->hasUnsavedChanges(); }));
        }
        EXPECT_EQ(questions.asked(), 0);
    }
}

// Another program changed the file: the auto-save leaves it as it is and the
// window asks, as Save does; Cancel keeps the edits unsaved and nothing is
// written on its own after that, until the user decides (here: closing,
// which asks again).
TEST(AutoSaveWiringTest, AFileChangedOnDiskIsNotWrittenAndTheWindowAsks)
{
    NoteSession s;
    ASSERT_TRUE(s.view);
    s.type(QStringLiteral("mine "));
    ASSERT_TRUE(putFileBytes(s.path, "theirs"));
    {
        ModalQuestions questions({QStringLiteral("Cancel")});
        s.view->autoSave()->saveSoon();
        ASSERT_TRUE(waitUntil([&] { return questions.asked() == 1; }, 10000));
        EXPECT_TRUE(questions.questions().constFirst().contains(QStringLiteral("changed by another application")));
    }
    EXPECT_EQ(bytesOfFile(s.path), QByteArray("theirs"));
    EXPECT_TRUE(s.view->state()->hasUnsavedChanges());
    EXPECT_EQ(s.view->text(), QStringLiteral("mine note"));

    // Held: more typing and leaving the window write nothing over their
    // change and ask nothing; the pause keeps the text in a recovery copy.
    {
        const ModalQuestions questions({});
        s.type(QStringLiteral("more "));
        s.view->autoSave()->saveSoon();
        ASSERT_TRUE(waitUntil([&] { return !s.view->autoSave()->isWriting(); }));
        EXPECT_EQ(bytesOfFile(s.path), QByteArray("theirs"));
        EXPECT_EQ(recoveryCopies(s.dir.filePath(QStringLiteral("Recovery"))), QList<QByteArray>{"more mine note"});
        EXPECT_EQ(questions.asked(), 0);
    }
    ModalQuestions questions({QStringLiteral("Don't Save")});
    EXPECT_TRUE(s.window->closeDocument(s.view));
    EXPECT_EQ(questions.asked(), 1);
    EXPECT_EQ(bytesOfFile(s.path), QByteArray("theirs"));
}

// Another program writes the file while an auto-save writes its new bytes:
// its text stays, and the window asks as for any change on disk.
TEST(AutoSaveWiringTest, AWriteLandingWhileAnAutoSaveWritesIsNotOverwritten)
{
    NoteSession s;
    ASSERT_TRUE(s.view);
    s.type(QStringLiteral("mine "));
    bool wrote = false;
    AtomicFileWrite::setBeforePlaceHookForTests([&](const QString &) {
        if (!std::exchange(wrote, true))
            putFileBytes(s.path, "theirs");
    });
    {
        ModalQuestions questions({QStringLiteral("Cancel")});
        s.view->autoSave()->saveSoon();
        const bool asked = waitUntil([&] { return questions.asked() == 1; }, 10000);
        AtomicFileWrite::setBeforePlaceHookForTests({});
        ASSERT_TRUE(asked);
        EXPECT_TRUE(questions.questions().constFirst().contains(QStringLiteral("changed by another application")));
    }
    EXPECT_TRUE(wrote);
    EXPECT_EQ(bytesOfFile(s.path), QByteArray("theirs"));
    EXPECT_TRUE(s.view->state()->hasUnsavedChanges());
    EXPECT_EQ(s.view->text(), QStringLiteral("mine note"));
    EXPECT_EQ(QDir(s.dir.path()).entryList({QStringLiteral(".note.md*")}, QDir::Files | QDir::Hidden).size(), 0);
}

// After Cancel in "Document Changed" the document does not save itself: a
// notice says so until the user settles it, with Overwrite and Reload, and
// closing the document asks naming the other program's change.
TEST(AutoSaveWiringTest, ACancelledConflictKeepsANoticeUntilSettled)
{
    NoteSession s;
    ASSERT_TRUE(s.view);
    WindowNotices *notices = s.view->notices();
    // Another program's change, an auto-save finding it, and Cancel.
    const auto conflict = [&](const QByteArray &theirs) {
        // The question is asked in the active window (the closed question
        // before hands the keys to no window on a desktop without a manager).
        s.window->activateWindow();
        EXPECT_TRUE(waitUntil([&] { return s.window->isActiveWindow(); }));
        s.type(QStringLiteral("mine "));
        putFileBytes(s.path, theirs);
        ModalQuestions questions({QStringLiteral("Cancel")});
        s.view->autoSave()->saveSoon();
        EXPECT_TRUE(waitUntil([&] { return questions.asked() == 1; }, 10000));
        EXPECT_TRUE(waitUntil([&] { return notices->diskConflictBanner() != nullptr; }));
    };

    conflict("theirs");
    ASSERT_TRUE(notices->diskConflictBanner());
    EXPECT_EQ(notices->diskConflictBanner()->message(),
              QStringLiteral("Not saved automatically: the file changed on disk"));
    ASSERT_TRUE(notices->diskConflictBanner()->reloadButton());
    // More typing keeps it and writes nothing.
    s.type(QStringLiteral("more "));
    s.view->autoSave()->saveSoon();
    QCoreApplication::processEvents();
    EXPECT_TRUE(notices->diskConflictBanner());
    EXPECT_EQ(bytesOfFile(s.path), QByteArray("theirs"));

    // Reload: the other program's text, saving again, no notice.
    QTest::mouseClick(notices->diskConflictBanner()->reloadButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return notices->diskConflictBanner() == nullptr; }));
    EXPECT_EQ(s.view->text(), QStringLiteral("theirs"));
    EXPECT_FALSE(s.view->state()->hasUnsavedChanges());

    // Overwrite: the user's text, without another question.
    conflict("theirs again");
    {
        const ModalQuestions none({});
        QTest::mouseClick(notices->diskConflictBanner()->overwriteButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return notices->diskConflictBanner() == nullptr; }));
        EXPECT_EQ(none.asked(), 0);
    }
    EXPECT_EQ(bytesOfFile(s.path), QByteArray("mine theirs"));
    s.type(QStringLiteral("saved "));
    s.view->autoSave()->saveSoon();
    EXPECT_TRUE(waitUntil([&] { return bytesOfFile(s.path) == QByteArray("saved mine theirs"); }, 10000));

    // Closing asks once, naming the change; Save then overwrites it.
    conflict("a third text");
    {
        ModalQuestions questions({QStringLiteral("Save")});
        EXPECT_TRUE(s.window->closeDocument(s.view));
        ASSERT_EQ(questions.asked(), 1);
        EXPECT_TRUE(questions.questions().constFirst().contains(QStringLiteral("Another application changed “note.md”")))
            << questions.questions().constFirst().toStdString();
    }
    EXPECT_EQ(bytesOfFile(s.path), QByteArray("mine saved mine theirs"));
}

// A version-control checkout deletes the note's file and writes the same
// bytes back a moment later: the file holds the note's own text, so the next
// save, the window's own or Save, writes without a question.
TEST(AutoSaveWiringTest, TheNotesOwnBytesWrittenBackAreNoOtherProgramsChange)
{
    enum class Saving { autoSave, saveCommand };
    const struct
    {
        const char *name;
        Saving saving;
    } rows[] = {{"auto-save", Saving::autoSave}, {"Save", Saving::saveCommand}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        NoteSession s;
        ASSERT_TRUE(s.view);
        const QDateTime read = QFileInfo(s.path).lastModified();
        ASSERT_TRUE(QFile::remove(s.path));
        ASSERT_TRUE(waitUntil([&] { return s.view->state()->hasUnsavedChanges(); }, 10000)) << "the deletion is heard";
        ASSERT_TRUE(putFileBytes(s.path, "note"));
        {
            QFile file(s.path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(read.addSecs(3), QFileDevice::FileModificationTime));
        }

        const ModalQuestions questions({QStringLiteral("Cancel")});
        s.type(QStringLiteral("mine "));
        if (row.saving == Saving::autoSave) {
            QSignalSpy saves(s.view->autoSave(), &DocumentAutoSave::finished);
            s.view->autoSave()->saveSoon();
            ASSERT_TRUE(waitUntil([&] { return !saves.isEmpty(); }, 10000));
            EXPECT_EQ(saves.constFirst().constFirst().value<AutoSaveResult>().outcome,
                      AutoSaveResult::Outcome::written);
        } else {
            EXPECT_TRUE(s.view->save());
        }
        EXPECT_EQ(bytesOfFile(s.path), QByteArray("mine note"));
        EXPECT_TRUE(waitUntil([&] { return !s.view->state()->hasUnsavedChanges(); }));
        EXPECT_EQ(questions.asked(), 0);
        EXPECT_EQ(s.view->notices()->diskConflictBanner(), nullptr);
    }
}

// Cancel on Save's question about another program's change leaves the note
// unsaved and the auto-save stopped: a notice says so, nothing is written or
// asked on its own meanwhile, and the notice goes once the change is settled
// (by Save answered Overwrite, or by the notice's own button).
TEST(AutoSaveWiringTest, ACancelledSaveQuestionShowsThatAutoSaveStoppedUntilSettled)
{
    enum class Change { written, deleted };
    enum class Settle { saveOverwrite, noticeButton };
    const struct
    {
        const char *name;
        Change change;
        QString notice;
        Settle settle;
    } rows[] = {
        {"changed, settled by Save", Change::written, QStringLiteral("Not saved automatically: the file changed on disk"),
         Settle::saveOverwrite},
        {"deleted, settled by the notice", Change::deleted,
         QStringLiteral("Not saved automatically: the file was deleted or moved"), Settle::noticeButton},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        NoteSession s;
        ASSERT_TRUE(s.view);
        WindowNotices *notices = s.view->notices();
        s.type(QStringLiteral("mine "));
        if (row.change == Change::written)
            ASSERT_TRUE(putFileBytes(s.path, "theirs"));
        else
            ASSERT_TRUE(QFile::remove(s.path));
        {
            // The auto-save's pause may end while the question is up (as on a
            // loaded machine): what it would start then is started here. It
            // keeps the text in a recovery copy, and never finds the change
            // again to ask about it a second time.
            QTimer pauseEnds;
            QByteArray onDiskUnderQuestion;
            QObject::connect(&pauseEnds, &QTimer::timeout, [&] {
                if (shownQuestion()) {
                    pauseEnds.stop();
                    s.view->autoSave()->saveSoon();
                    s.view->autoSave()->finishWriting();
                    onDiskUnderQuestion = bytesOfFile(s.path);
                }
            });
            pauseEnds.start(1);
            const QByteArray before = bytesOfFile(s.path);
            ModalQuestions questions({QStringLiteral("Cancel")});
            EXPECT_FALSE(s.view->save());
            EXPECT_FALSE(pauseEnds.isActive()) << "the question was seen";
            EXPECT_EQ(onDiskUnderQuestion, before) << "an auto-save wrote while the window asked";
            EXPECT_EQ(questions.asked(), 1);
        }
        ASSERT_TRUE(notices->diskConflictBanner());
        EXPECT_EQ(notices->diskConflictBanner()->message(), row.notice);
        EXPECT_TRUE(s.view->autoSave()->isHeld());

        // Typing on writes nothing but the recovery copy, and asks nothing.
        {
            const ModalQuestions none({QStringLiteral("Cancel")});
            const QByteArray before = bytesOfFile(s.path);
            s.type(QStringLiteral("more "));
            s.view->autoSave()->saveSoon();
            ASSERT_TRUE(waitUntil([&] { return !s.view->autoSave()->isWriting(); }));
            EXPECT_EQ(bytesOfFile(s.path), before);
            EXPECT_EQ(none.asked(), 0);
        }
        EXPECT_TRUE(notices->diskConflictBanner());
        EXPECT_TRUE(s.view->state()->hasUnsavedChanges());

        if (row.settle == Settle::saveOverwrite) {
            ModalQuestions questions({QStringLiteral("Overwrite")});
            EXPECT_TRUE(s.view->save());
            EXPECT_EQ(questions.asked(), 1);
        } else {
            const ModalQuestions none({});
            QTest::mouseClick(notices->diskConflictBanner()->overwriteButton(), Qt::LeftButton);
            ASSERT_TRUE(waitUntil([&] { return !s.view->state()->hasUnsavedChanges(); }));
            EXPECT_EQ(none.asked(), 0);
        }
        EXPECT_TRUE(waitUntil([&] { return notices->diskConflictBanner() == nullptr; }));
        EXPECT_EQ(bytesOfFile(s.path), QByteArray("more mine note"));

        // Saving on its own again.
        s.type(QStringLiteral("again "));
        s.view->autoSave()->saveSoon();
        EXPECT_TRUE(waitUntil([&] { return bytesOfFile(s.path) == QByteArray("again more mine note"); }, 10000));
    }
}

// A note whose path another program replaced by a link to another file:
// the question names that file, and Overwrite puts the note back in the
// link's place, leaving the other file as it was.
TEST(AutoSaveWiringTest, OverwritingANoteReplacedByALinkLeavesTheLinkedFile)
{
    NoteSession s;
    ASSERT_TRUE(s.view);
    const QString elsewhere = s.dir.filePath(QStringLiteral("elsewhere.txt"));
    ASSERT_TRUE(putFileBytes(elsewhere, "not the note"));
    s.type(QStringLiteral("mine "));
    ASSERT_TRUE(QFile::remove(s.path));
    ASSERT_TRUE(QFile::link(elsewhere, s.path));
    ModalQuestions questions({QStringLiteral("Overwrite")});
    s.view->autoSave()->saveSoon();
    ASSERT_TRUE(waitUntil([&] { return questions.asked() == 1; }, 10000));
    EXPECT_TRUE(questions.questions().constFirst().contains(elsewhere)) << questions.questions().constFirst().toStdString();
    EXPECT_TRUE(questions.questions().constFirst().contains(QStringLiteral("replaces the link with your note")));
    ASSERT_TRUE(waitUntil([&] { return !QFileInfo(s.path).isSymLink(); }));
    EXPECT_EQ(bytesOfFile(s.path), QByteArray("mine note"));
    EXPECT_EQ(bytesOfFile(elsewhere), QByteArray("not the note"));
}

// A note with "\r\n" line ends keeps them for the breaks the user types;
// one that mixes them is written back byte for byte when untouched.
TEST(AutoSaveWiringTest, NewLineBreaksTakeTheFilesLineEnds)
{
    {
        NoteSession s("first\r\nsecond\r\n");
        ASSERT_TRUE(s.view);
        s.type(QStringLiteral("top"));
        QTest::keyClick(s.view->editor()->textView(), Qt::Key_Return);
        s.view->autoSave()->saveSoon();
        EXPECT_TRUE(waitUntil([&] { return bytesOfFile(s.path) == QByteArray("top\r\nfirst\r\nsecond\r\n"); }, 10000))
            << bytesOfFile(s.path).toStdString();
        EXPECT_TRUE(waitUntil([&] { return !s.view->state()->hasUnsavedChanges(); }));
    }
    for (const QByteArray &bytes : {QByteArray("a\r\nb\nc\rd\r\n"), QByteArray("only\r\ncrlf\r\n")}) {
        NoteSession s(bytes);
        ASSERT_TRUE(s.view);
        ASSERT_TRUE(s.view->save());
        EXPECT_EQ(bytesOfFile(s.path), bytes);
    }
}

// A note whose lines end in a carriage return alone opens with its lines as
// lines (Down goes to the next one), and what is typed there and what an
// answer puts in are written with the same line ends, the rest byte for
// byte.
TEST(AutoSaveWiringTest, ANoteWithCarriageReturnsKeepsItsLinesAndItsLineEnds)
{
    NoteSession s("first\rsecond\r\rthird\r");
    ASSERT_TRUE(s.view);
    HighlightingTextView *text = s.view->editor()->textView();
    EXPECT_EQ(text->document()->blockCount(), 5);
    text->setFocus();
    text->moveCursor(QTextCursor::Start);
    QTest::keyClick(text, Qt::Key_Down);
    EXPECT_EQ(text->textCursor().block().text(), QStringLiteral("second"));
    QTest::keyClick(text, Qt::Key_End);
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("typed"));
    text->moveCursor(QTextCursor::End);
    s.view->editorCoordinator()->insertAIAnswer(QStringLiteral("An answer.\n\n- one\n- two\n"));
    s.view->autoSave()->saveSoon();
    const QByteArray written("first\rsecond\rtyped\r\rthird\r\rAn answer.\r\r- one\r- two\r");
    EXPECT_TRUE(waitUntil([&] { return bytesOfFile(s.path) == written; }, 10000)) << bytesOfFile(s.path).toStdString();
    EXPECT_TRUE(waitUntil([&] { return !s.view->state()->hasUnsavedChanges(); }));

    NoteSession untouched("a\rb\r");
    ASSERT_TRUE(untouched.view);
    ASSERT_TRUE(untouched.view->save());
    EXPECT_EQ(bytesOfFile(untouched.path), QByteArray("a\rb\r"));
}

// A write that fails (here: no space left) keeps the file whole, says why
// once at the top of the window, keeps the edited mark, and is tried again
// after the next edit; a quit that cannot save asks, as before.
TEST(AutoSaveWiringTest, AFailedAutoSaveIsToldOnceAndTriedAgainAfterTheNextEdit)
{
    NoteSession s;
    ASSERT_TRUE(s.view);
    std::optional<FullDisk> full(std::in_place);
    QSignalSpy saves(s.view->autoSave(), &DocumentAutoSave::finished);
    const auto failed = [&] {
        int count = 0;
        // The file's saves; the copies kept beside it fail on the full disk too.
        for (const QList<QVariant> &save : saves) {
            const auto result = save.constFirst().value<AutoSaveResult>();
            count += result.outcome == AutoSaveResult::Outcome::failed && !result.recoveryCopy;
        }
        return count;
    };
    WindowNotices *notices = s.view->notices();

    s.type(QStringLiteral("one "));
    s.view->autoSave()->saveSoon();
    ASSERT_TRUE(waitUntil([&] { return notices->saveProblemBanner() != nullptr; }, 10000));
    const QString told = notices->saveProblemBanner()->message();
    EXPECT_TRUE(told.contains(QStringLiteral("disk space"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("note.md"))) << told.toStdString();
    EXPECT_EQ(bytesOfFile(s.path), QByteArray("note"));
    EXPECT_TRUE(s.view->state()->hasUnsavedChanges());

    // Dismissed, it stays away while the same trouble goes on.
    notices->setSaveProblem(std::nullopt);
    s.type(QStringLiteral("two "));
    s.view->autoSave()->saveSoon();
    ASSERT_TRUE(waitUntil([&] { return failed() == 2; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(notices->saveProblemBanner(), nullptr);
    EXPECT_EQ(bytesOfFile(s.path), QByteArray("note"));

    // Quitting tries once more and then asks; Cancel keeps everything.
    {
        ModalQuestions questions({QStringLiteral("Cancel")});
        s.delegate.quit();
        EXPECT_EQ(questions.asked(), 1);
        EXPECT_EQ(failed(), 3);
        ASSERT_EQ(s.delegate.windows().size(), 1);
    }

    full.reset();
    s.type(QStringLiteral("three "));
    s.view->autoSave()->saveSoon();
    EXPECT_TRUE(waitUntil([&] { return bytesOfFile(s.path) == QByteArray("three two one note"); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return !s.view->state()->hasUnsavedChanges(); }));
}

// The child: an untitled text typed into a shell whose recovery folder the
// parent names, then the process waits to be killed.
TEST(AutoSaveWiringTest, DISABLED_RecoveryChildTypesAndWaits)
{
    const QString root = qEnvironmentVariable("TP_RECOVERY_TEST_ROOT");
    ASSERT_FALSE(root.isEmpty());
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("s.ini"))};
    AppDelegate delegate{defaults, nullptr, root};
    MainWindowView *view = delegate.openUntitled();
    delegate.windows().constFirst()->show();
    ASSERT_TRUE(waitUntil([&] { return view->editorCoordinator() != nullptr; }));
    // Nothing is made on disk for a text not typed into.
    ASSERT_TRUE(QDir(root).isEmpty()) << QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                                             .join(QLatin1Char(' '))
                                             .toStdString();
    HighlightingTextView *text = view->editor()->textView();
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("A draft never saved"));
    view->autoSave()->saveSoon();
    ASSERT_TRUE(waitUntil([&] { return !view->autoSave()->isWriting(); }, 10000));
    std::printf("typed\n");
    std::fflush(stdout);
    QTest::qWait(hourMs);
}

// An untitled text survives the program being killed: the next start opens
// it again, unsaved, and its copy stays until the user decides.
TEST(AutoSaveWiringTest, AnUntitledTextComesBackAfterTheProgramWasKilled)
{
    QTemporaryDir recovery;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TP_RECOVERY_TEST_ROOT"), recovery.path());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=AutoSaveWiringTest.DISABLED_RecoveryChildTypesAndWaits")});
    ASSERT_TRUE(child.waitForStarted(30000));
    QByteArray said;
    ASSERT_TRUE(waitUntil([&] {
        said += child.readAllStandardOutput();
        return said.contains("typed\n") || child.state() == QProcess::NotRunning;
    }, 120000));
    ASSERT_EQ(child.state(), QProcess::Running) << child.readAllStandardError().toStdString();
    child.kill(); // SIGKILL: nothing of the program runs after this
    ASSERT_TRUE(child.waitForFinished(30000));

    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("s.ini"))};
    AppDelegate delegate{defaults, nullptr, recovery.path()};
    delegate.finishLaunching({});
    const QList<DocumentWindow *> windows = delegate.windows();
    ASSERT_EQ(windows.size(), 1);
    const QList<MainWindowView *> views = windows.constFirst()->views();
    ASSERT_EQ(views.size(), 1) << "the recovered text instead of a blank document";
    MainWindowView *restored = views.constFirst();
    EXPECT_EQ(restored->text(), QStringLiteral("A draft never saved"));
    EXPECT_TRUE(restored->filePath().isEmpty());
    EXPECT_TRUE(restored->state()->hasUnsavedChanges());

    // Don't Save gives it up for good.
    ModalQuestions questions({QStringLiteral("Don't Save")});
    EXPECT_TRUE(windows.constFirst()->closeDocument(restored));
    EXPECT_EQ(questions.asked(), 1);
    QDirIterator copies(recovery.path(), {QStringLiteral("*.md")}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(copies.hasNext()) << copies.next().toStdString();
}
