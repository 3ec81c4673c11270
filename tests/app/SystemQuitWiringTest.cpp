#include "app/AppDelegate.h"
#include "app/DocumentWindow.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorView.h"
#include "platform/SystemQuitRequests.h"
#include "platform/UserDefaults.h"
#include "window/MainWindowView.h"
#include "window/WindowState.h"

#include "FileBytes.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace {

const char folderVariable[] = "TP_SYSTEM_QUIT_TEST_FOLDER";

void typeInto(DocumentWindow &window, MainWindowView &view, const QString &keys)
{
    window.tabs()->setCurrentWidget(&view);
    HighlightingTextView *text = view.editor()->textView();
    text->setFocus();
    text->moveCursor(QTextCursor::Start);
    QTest::keyClicks(text, keys);
}

// The recovery copies under `root`, each file's bytes.
QList<QByteArray> recoveryCopies(const QString &root)
{
    QList<QByteArray> copies;
    QDirIterator found(root, {QStringLiteral("*.md")}, QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext())
        copies.append(bytesOfFile(found.next()));
    return copies;
}

// The program as a child process in `folder` (which holds "note.md"),
// started and typed into; true once it said it is ready.
bool startTypedChild(QProcess &child, const QString &folder, const QProcessEnvironment &environment)
{
    QProcessEnvironment withFolder = environment;
    withFolder.insert(QString::fromLatin1(folderVariable), folder);
    child.setProcessEnvironment(withFolder);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=SystemQuitWiringTest.DISABLED_ChildTypesAndRunsUntilEnded")});
    if (!child.waitForStarted(30000))
        return false;
    QByteArray said;
    const bool ready = waitUntil([&] {
        said += child.readAllStandardOutput();
        return said.contains("ready\n") || child.state() == QProcess::NotRunning;
    }, 120000);
    EXPECT_EQ(child.state(), QProcess::Running) << said.toStdString() << child.readAllStandardError().toStdString();
    return ready && child.state() == QProcess::Running;
}

} // namespace

// The child: a note with a file and an untitled text, both typed into and
// neither saved yet (this binary's pause is an hour), in a program that
// follows the system's quits; then it runs until the system ends it.
TEST(SystemQuitWiringTest, DISABLED_ChildTypesAndRunsUntilEnded)
{
    const QString folder = qEnvironmentVariable(folderVariable);
    ASSERT_FALSE(folder.isEmpty());
    UserDefaults defaults{folder + QStringLiteral("/s.ini")};
    AppDelegate delegate{defaults, nullptr, folder + QStringLiteral("/Recovery")};
    SystemQuitRequests requests;
    delegate.followSystemQuit(requests);
    MainWindowView *note = delegate.openFile(folder + QStringLiteral("/note.md"));
    MainWindowView *draft = delegate.openUntitled();
    ASSERT_TRUE(note && draft);
    DocumentWindow *window = delegate.windows().value(0);
    ASSERT_TRUE(window);
    window->show();
    ASSERT_TRUE(waitUntil([&] { return note->editorCoordinator() && draft->editorCoordinator(); }, 60000));
    typeInto(*window, *note, QStringLiteral("typed "));
    typeInto(*window, *draft, QStringLiteral("A draft"));
    ASSERT_TRUE(note->state()->hasUnsavedChanges());
    ASSERT_EQ(bytesOfFile(folder + QStringLiteral("/note.md")), QByteArray("note"));
    ASSERT_TRUE(recoveryCopies(folder + QStringLiteral("/Recovery")).isEmpty());
    std::printf("ready\n");
    std::fflush(stdout);
    const int code = QApplication::exec();
    std::printf("ended %d\n", code);
    std::fflush(stdout);
}

// A shutdown (SIGTERM) or a closed terminal (SIGHUP) ends the program as
// Quit does, without a question: the note's file holds what was typed, the
// untitled text stays in its recovery copy for the next start.
TEST(SystemQuitWiringTest, ASignalToEndSavesWhatWasTypedAndQuits)
{
    const struct
    {
        const char *name;
        int signal;
    } ends[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
    for (const auto &row : ends) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        ASSERT_TRUE(putFileBytes(folder.filePath(QStringLiteral("note.md")), "note"));
        QProcess child;
        ASSERT_TRUE(startTypedChild(child, folder.path(), QProcessEnvironment::systemEnvironment()));
        ::kill(pid_t(child.processId()), row.signal);
        ASSERT_TRUE(child.waitForFinished(60000));
        const QByteArray said = child.readAllStandardOutput();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << child.readAllStandardError().toStdString();
        EXPECT_TRUE(said.contains("ended 0")) << said.toStdString();
        EXPECT_EQ(bytesOfFile(folder.filePath(QStringLiteral("note.md"))), QByteArray("typed note"));
        EXPECT_EQ(recoveryCopies(folder.filePath(QStringLiteral("Recovery"))), QList<QByteArray>{"A draft"});
    }
}

// The display goes away (its X server ends, as at log-out): Qt ends the
// process at once, and what was typed is kept before it does.
TEST(SystemQuitWiringTest, TheDisplayGoingAwayKeepsWhatWasTyped)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "no Xvfb to give the child a display of its own";
    QProcess server;
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
    ASSERT_TRUE(server.waitForStarted(30000));
    QByteArray display;
    ASSERT_TRUE(waitUntil([&] {
        display += server.readAllStandardOutput();
        return display.contains('\n') || server.state() == QProcess::NotRunning;
    }, 60000));
    ASSERT_EQ(server.state(), QProcess::Running);

    QTemporaryDir folder;
    ASSERT_TRUE(putFileBytes(folder.filePath(QStringLiteral("note.md")), "note"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(display.trimmed()));
    QProcess child;
    const bool started = startTypedChild(child, folder.path(), environment);
    server.terminate();
    ASSERT_TRUE(server.waitForFinished(30000));
    ASSERT_TRUE(started);
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << child.readAllStandardError().toStdString();
    EXPECT_EQ(bytesOfFile(folder.filePath(QStringLiteral("note.md"))), QByteArray("typed note"));
    EXPECT_EQ(recoveryCopies(folder.filePath(QStringLiteral("Recovery"))), QList<QByteArray>{"A draft"});
}
