#include "app/AppDelegate.h"
#include "app/DocumentWindow.h"
#include "app/DocumentWindowFrame.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorView.h"
#include "platform/SystemQuitRequests.h"
#include "platform/UserDefaults.h"
#include "voice/VoiceRecorder.h"
#include "window/DocumentAutoSave.h"
#include "window/MainWindowView.h"
#include "window/WindowState.h"

#include "FileBytes.h"
#include "ModalQuestions.h"
#include "PrivateSoundServer.h"
#include "TestSupport.h"
#include "VoiceMenu.h"

#include <QApplication>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>

namespace {

const char folderVariable[] = "TP_SYSTEM_QUIT_TEST_FOLDER";
// What the child does once it has typed, before it says it is ready.
const char stepVariable[] = "TP_SYSTEM_QUIT_TEST_STEP";
// Where the "placed" step puts the note's window (inside the smallest screen
// a test runs on).
const QRect placedClient(37, 64, 620, 430);

void typeInto(DocumentWindow &window, MainWindowView &view, const QString &keys)
{
    window.tabs()->setCurrentWidget(&view);
    HighlightingTextView *text = view.editor()->textView();
    text->setFocus();
    text->moveCursor(QTextCursor::Start);
    QTest::keyClicks(text, keys);
}

// The recovery copies under `root`, each file's bytes, in their bytes' order.
QList<QByteArray> recoveryCopies(const QString &root)
{
    QList<QByteArray> copies;
    QDirIterator found(root, {QStringLiteral("*.md")}, QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext())
        copies.append(bytesOfFile(found.next()));
    std::sort(copies.begin(), copies.end());
    return copies;
}

// Prints a line for the test that started this child.
void say(const QByteArray &line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

// Says "ready" once one of the program's own questions or dialogs is up.
void sayReadyOnceAQuestionIsUp()
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        if (!QApplication::activeModalWidget() && !shownQuestion())
            return;
        say(QByteArrayLiteral("ready"));
        poll->deleteLater();
    });
    poll->start(20);
}

// The program as a child process in `folder` (which holds "note.md"),
// started and typed into; true once it said it is ready.
bool startTypedChild(QProcess &child, const QString &folder, const QProcessEnvironment &environment)
{
    QProcessEnvironment withFolder = environment;
    withFolder.insert(QString::fromLatin1(folderVariable), folder);
    child.setProcessEnvironment(withFolder);
    // Ctrl+C and a hang-up end it as they end a program started from a
    // terminal, however this test was started (a background job ignores them).
    child.setChildProcessModifier([] {
        struct sigaction byDefault = {};
        byDefault.sa_handler = SIG_DFL;
        ::sigaction(SIGINT, &byDefault, nullptr);
        ::sigaction(SIGHUP, &byDefault, nullptr);
    });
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
    child.setProperty("said", said);
    return ready && child.state() == QProcess::Running;
}

QProcessEnvironment withStep(const char *step)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(stepVariable), QString::fromLatin1(step));
    return environment;
}

// Waits for the child to end and expects it ended as asked, with 0.
void expectEndedWell(QProcess &child)
{
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished(30000);
        FAIL() << "still running";
    }
    const QByteArray said = child.readAllStandardOutput();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << child.readAllStandardError().toStdString();
    EXPECT_TRUE(said.contains("ended 0")) << said.toStdString();
}

// The file each recovery copy under `root` belongs to, as recorded beside
// it; empty for an untitled text's.
QStringList filesOfRecoveryCopies(const QString &root)
{
    QStringList files;
    QDirIterator found(root, {QStringLiteral("*.md")}, QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext()) {
        const QString record = DocumentAutoSave::fileRecordOf(found.next());
        files.append(QFileInfo::exists(record) ? QString::fromUtf8(bytesOfFile(record)) : QString());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Another program writes the note: the child's next save finds it and the
// window asks "Document Changed" (it is the active window).
void anotherProgramWritesTheNote(const QString &folder, MainWindowView &note, DocumentWindow &window)
{
    window.tabs()->setCurrentWidget(&note);
    window.activateWindow();
    EXPECT_TRUE(waitUntil([&] { return window.isActiveWindow(); }, 60000));
    EXPECT_TRUE(putFileBytes(folder + QStringLiteral("/note.md"), "theirs"));
    note.autoSave()->saveSoon();
}

// Destroys the X window `id` on `display`, as `xdotool windowclose` does.
bool destroyWindow(const QByteArray &display, quint32 id)
{
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    xcb_generic_error_t *error =
        xcb_request_check(connection, xcb_destroy_window_checked(connection, xcb_window_t(id)));
    free(error);
    xcb_disconnect(connection);
    return error == nullptr;
}

// A display of its own for a child, from an Xvfb of the test's; empty when
// there is no Xvfb.
QByteArray startDisplay(QProcess &server)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return {};
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
    if (!server.waitForStarted(30000))
        return {};
    QByteArray display;
    waitUntil([&] {
        display += server.readAllStandardOutput();
        return display.contains('\n') || server.state() == QProcess::NotRunning;
    }, 60000);
    if (server.state() != QProcess::Running || !display.contains('\n'))
        return {};
    return QByteArrayLiteral(":") + display.trimmed();
}

QProcessEnvironment onDisplay(const QByteArray &display, const char *step = "")
{
    QProcessEnvironment environment = withStep(step);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    return environment;
}

} // namespace

// The child: a note with a file and an untitled text, both typed into and
// neither saved yet (this binary's pause is an hour), in a program that
// follows the system's quits; then it runs until the system ends it.
// Its step, when one is given:
// - "saveDialog": Ctrl+S on the untitled text, so the Save dialog is up;
// - "quitQuestion": Ctrl+Q, so "Do you want to save…" is up;
// - "diskChanged": another program writes the note, so "Document Changed"
//   is up;
// - "diskChangedCancelled": the same, answered Cancel, and the note typed
//   into again;
// - "launchQuestion": a file named at launch cannot be opened, so its error
//   is up before the program's main loop runs;
// - "placed": the note's window moved and resized by the user to
//   `placedClient`;
// - "twoWindows": the untitled text in a window of its own; the child says
//   both windows' X ids ("windows <note's> <draft's>");
// - "recording": the folder open as the vault, a voice note recording into
//   the note from a microphone of the child's own; the child says where the
//   recording goes ("recording <path below the vault>").
TEST(SystemQuitWiringTest, DISABLED_ChildTypesAndRunsUntilEnded)
{
    const QString folder = qEnvironmentVariable(folderVariable);
    const QString step = qEnvironmentVariable(stepVariable);
    ASSERT_FALSE(folder.isEmpty());
    // Never destroyed, as the program's own store is: what the program does
    // not write out itself before it ends is not in the file.
    UserDefaults &defaults = *new UserDefaults(folder + QStringLiteral("/s.ini"));
    AppDelegate delegate{defaults, nullptr, folder + QStringLiteral("/Recovery")};
    SystemQuitRequests requests;
    delegate.followSystemQuit(requests);
    MainWindowView *note = delegate.openFile(folder + QStringLiteral("/note.md"));
    MainWindowView *draft = delegate.openUntitled();
    ASSERT_TRUE(note && draft);
    // New documents join the window's tabs: the draft gets a window of its
    // own as the user gives it one.
    if (step == QLatin1String("twoWindows"))
        delegate.moveTabToNewWindow(draft);
    auto *window = qobject_cast<DocumentWindow *>(note->window());
    auto *draftWindow = qobject_cast<DocumentWindow *>(draft->window());
    ASSERT_TRUE(window && draftWindow);
    window->show();
    draftWindow->show();
    ASSERT_TRUE(waitUntil([&] { return note->editorCoordinator() && draft->editorCoordinator(); }, 60000));
    typeInto(*window, *note, QStringLiteral("typed "));
    typeInto(*draftWindow, *draft, QStringLiteral("A draft"));
    ASSERT_TRUE(note->state()->hasUnsavedChanges());
    ASSERT_EQ(bytesOfFile(folder + QStringLiteral("/note.md")), QByteArray("note"));
    ASSERT_TRUE(recoveryCopies(folder + QStringLiteral("/Recovery")).isEmpty());

    std::optional<PrivateSoundServer> microphone;
    if (step == QLatin1String("recording")) {
        microphone.emplace();
        ASSERT_TRUE(microphone->start());
        VaultManager::shared().openVault(QUrl::fromLocalFile(folder));
        ASSERT_NO_FATAL_FAILURE(recordVoiceNote(note, *microphone));
        say(QByteArrayLiteral("recording ")
            + note->voiceRecorder()->lastRelativePath().value_or(QString()).toUtf8());
        say(QByteArrayLiteral("ready"));
    } else if (step == QLatin1String("saveDialog") || step == QLatin1String("quitQuestion")) {
        draftWindow->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return draftWindow->isActiveWindow(); }, 60000));
        // Pressed in the running program: the key's question holds it there.
        const Qt::Key key = step == QLatin1String("saveDialog") ? Qt::Key_S : Qt::Key_Q;
        QTimer::singleShot(0, draftWindow, [draftWindow, key] { QTest::keyClick(draftWindow, key, Qt::ControlModifier); });
        sayReadyOnceAQuestionIsUp();
    } else if (step == QLatin1String("diskChanged")) {
        anotherProgramWritesTheNote(folder, *note, *window);
        sayReadyOnceAQuestionIsUp();
    } else if (step == QLatin1String("diskChangedCancelled")) {
        const ModalQuestions answers({QStringLiteral("Cancel")});
        anotherProgramWritesTheNote(folder, *note, *window);
        ASSERT_TRUE(waitUntil([&] { return answers.asked() == 1 && !shownQuestion(); }, 60000));
        typeInto(*window, *note, QStringLiteral("more "));
        ASSERT_EQ(bytesOfFile(folder + QStringLiteral("/note.md")), QByteArray("theirs"));
        say(QByteArrayLiteral("ready"));
    } else if (step == QLatin1String("launchQuestion")) {
        // A file named at launch that cannot be opened: its error is asked
        // before the program's main loop runs.
        sayReadyOnceAQuestionIsUp();
        delegate.finishLaunching({folder + QStringLiteral("/missing.md")});
    } else if (step == QLatin1String("placed")) {
        window->setGeometry(placedClient);
        ASSERT_TRUE(waitUntil([&] { return window->geometry() == placedClient; }, 60000));
        say(QByteArrayLiteral("ready"));
    } else {
        if (step == QLatin1String("twoWindows"))
            say(QByteArrayLiteral("windows ") + QByteArray::number(quint64(window->winId())) + ' '
                + QByteArray::number(quint64(draftWindow->winId())));
        say(QByteArrayLiteral("ready"));
    }
    const int code = QApplication::exec();
    say(QByteArrayLiteral("ended ") + QByteArray::number(code));
    if (microphone)
        VaultManager::shared().closeVault();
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
    } ends[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT (Ctrl+C)", SIGINT}};
    for (const auto &row : ends) {
        SCOPED_TRACE(row.name);
        QTemporaryDir folder;
        ASSERT_TRUE(putFileBytes(folder.filePath(QStringLiteral("note.md")), "note"));
        QProcess child;
        ASSERT_TRUE(startTypedChild(child, folder.path(), QProcessEnvironment::systemEnvironment()));
        ::kill(pid_t(child.processId()), row.signal);
        expectEndedWell(child);
        EXPECT_EQ(bytesOfFile(folder.filePath(QStringLiteral("note.md"))), QByteArray("typed note"));
        EXPECT_EQ(recoveryCopies(folder.filePath(QStringLiteral("Recovery"))), QList<QByteArray>{"A draft"});
    }
}

// A shutdown keeps the window's place as Quit does: the next start's first
// window stands where the user left this one.
TEST(SystemQuitWiringTest, ASignalToEndKeepsTheWindowsPlace)
{
    QTemporaryDir folder;
    ASSERT_TRUE(putFileBytes(folder.filePath(QStringLiteral("note.md")), "note"));
    QProcess child;
    ASSERT_TRUE(startTypedChild(child, folder.path(), withStep("placed")));
    ::kill(pid_t(child.processId()), SIGTERM);
    expectEndedWell(child);
    const UserDefaults defaults(folder.filePath(QStringLiteral("s.ini")));
    const std::optional<DocumentWindowFrame::Recorded> kept = DocumentWindowFrame::read(defaults);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->place.client, placedClient);
    EXPECT_FALSE(kept->maximized);
}

// The system ends the program while a voice note records into the note: the
// recording ends as Stop ends it, and the note's file holds the note linking
// it, beside what was typed, with the recording playable in the vault.
TEST(SystemQuitWiringTest, ASignalToEndWhileRecordingSavesTheNoteLinkingItsRecording)
{
    QTemporaryDir folder;
    const QString notePath = folder.filePath(QStringLiteral("note.md"));
    ASSERT_TRUE(putFileBytes(notePath, "note"));
    QProcess child;
    ASSERT_TRUE(startTypedChild(child, folder.path(), withStep("recording")));
    const QByteArray said = child.property("said").toByteArray();
    const qsizetype at = said.indexOf("recording ");
    ASSERT_GE(at, 0) << said.toStdString();
    const QString relative =
        QString::fromUtf8(said.mid(at + 10, said.indexOf('\n', at) - at - 10));
    ASSERT_TRUE(relative.startsWith(QStringLiteral("audio/"))) << relative.toStdString();
    ::kill(pid_t(child.processId()), SIGTERM);
    expectEndedWell(child);
    const QString name = QFileInfo(relative).completeBaseName();
    EXPECT_EQ(QString::fromUtf8(bytesOfFile(notePath)), QStringLiteral("typed\n\n**") + name
                                                             + QStringLiteral("**\n![[") + relative
                                                             + QStringLiteral("]]\n\nnote"));
    EXPECT_GT(decodedAudioSeconds(folder.filePath(relative)), 0.5);
}

// The system ends the program while one of its own questions or dialogs is
// up: the question goes unanswered, nothing else is asked, every text is
// kept and the program ends with 0 (a question asked at launch, before the
// main loop runs, too). A note another program changed keeps
// the other program's text in its file and what was typed in a recovery
// copy naming the file.
TEST(SystemQuitWiringTest, ASignalToEndWhileAQuestionIsUpKeepsEveryTextAndQuits)
{
    const struct
    {
        const char *step;
        QByteArray note;
        QList<QByteArray> copies;
    } questions[] = {
        {"saveDialog", "typed note", {"A draft"}},
        {"quitQuestion", "typed note", {"A draft"}},
        {"diskChanged", "theirs", {"A draft", "typed note"}},
        {"launchQuestion", "typed note", {"A draft"}},
    };
    for (const auto &row : questions) {
        SCOPED_TRACE(row.step);
        QTemporaryDir folder;
        ASSERT_TRUE(putFileBytes(folder.filePath(QStringLiteral("note.md")), "note"));
        QProcess child;
        ASSERT_TRUE(startTypedChild(child, folder.path(), withStep(row.step)));
        ::kill(pid_t(child.processId()), SIGTERM);
        expectEndedWell(child);
        EXPECT_EQ(bytesOfFile(folder.filePath(QStringLiteral("note.md"))), row.note);
        EXPECT_EQ(recoveryCopies(folder.filePath(QStringLiteral("Recovery"))), row.copies);
    }
}

// A note held by another program's change (its question answered Cancel,
// then typed into again) when the system ends the program: the file keeps
// the other program's text, what was typed goes to a recovery copy, and the
// next start opens it in a tab beside the file as it is on disk.
TEST(SystemQuitWiringTest, TextHeldByAChangeOnDiskIsKeptAndOfferedBesideTheFile)
{
    QTemporaryDir folder;
    const QString notePath = folder.filePath(QStringLiteral("note.md"));
    ASSERT_TRUE(putFileBytes(notePath, "note"));
    const QString root = folder.filePath(QStringLiteral("Recovery"));
    QProcess child;
    ASSERT_TRUE(startTypedChild(child, folder.path(), withStep("diskChangedCancelled")));
    ::kill(pid_t(child.processId()), SIGTERM);
    expectEndedWell(child);
    EXPECT_EQ(bytesOfFile(notePath), QByteArray("theirs"));
    EXPECT_EQ(recoveryCopies(root), (QList<QByteArray>{"A draft", "more typed note"}));
    EXPECT_EQ(filesOfRecoveryCopies(root), (QStringList{QString(), notePath}));

    // The next start, with the same settings and copies.
    UserDefaults defaults{folder.filePath(QStringLiteral("s.ini"))};
    AppDelegate delegate{defaults, nullptr, root};
    delegate.finishLaunching({});
    ASSERT_EQ(delegate.windows().size(), 1);
    DocumentWindow *window = delegate.windows().constFirst();
    const QList<MainWindowView *> tabs = window->views();
    const auto file = std::find_if(tabs.cbegin(), tabs.cend(),
                                   [&](MainWindowView *view) { return view->filePath() == notePath; });
    ASSERT_NE(file, tabs.cend());
    EXPECT_EQ((*file)->text(), QStringLiteral("theirs"));
    ASSERT_NE(file + 1, tabs.cend()) << "the recovered text is the tab beside the file";
    MainWindowView *recovered = *(file + 1);
    EXPECT_TRUE(recovered->filePath().isEmpty());
    EXPECT_EQ(recovered->text(), QStringLiteral("more typed note"));
    EXPECT_TRUE(recovered->state()->hasUnsavedChanges());
    const QString told = recovered->state()->vaultNotification().value_or(QString());
    EXPECT_TRUE(told.startsWith(QStringLiteral("Your unsaved changes to “note.md”, recovered."))) << told.toStdString();
    EXPECT_TRUE(std::any_of(tabs.cbegin(), tabs.cend(),
                            [](MainWindowView *view) { return view->text() == QStringLiteral("A draft"); }));

    for (MainWindowView *view : tabs)
        view->state()->setHasUnsavedChanges(false);
    qDeleteAll(delegate.windows());
}

// A window another program destroys (`xdotool windowclose`) is closed as
// the system's quit closes it, without a question: the untitled text in it
// goes to its recovery copy and the program goes on; with its last window
// gone, the program ends with 0 and the note's file holds what was typed.
TEST(SystemQuitWiringTest, AWindowDestroyedFromOutsideIsClosedKeepingItsText)
{
    QProcess server;
    const QByteArray display = startDisplay(server);
    if (display.isEmpty())
        GTEST_SKIP() << "no Xvfb to give the child a display of its own";
    QTemporaryDir folder;
    ASSERT_TRUE(putFileBytes(folder.filePath(QStringLiteral("note.md")), "note"));
    const QString root = folder.filePath(QStringLiteral("Recovery"));
    QProcess child;
    ASSERT_TRUE(startTypedChild(child, folder.path(), onDisplay(display, "twoWindows")));
    const QByteArray said = child.property("said").toByteArray();
    const qsizetype at = said.indexOf("windows ");
    ASSERT_GE(at, 0) << said.toStdString();
    const QList<QByteArray> ids = said.mid(at, said.indexOf('\n', at) - at).split(' ');
    ASSERT_EQ(ids.size(), 3) << said.toStdString();

    ASSERT_TRUE(destroyWindow(display, ids[2].toUInt()));
    EXPECT_TRUE(waitUntil([&] { return recoveryCopies(root) == QList<QByteArray>{"A draft"}; }, 60000));
    EXPECT_EQ(child.state(), QProcess::Running) << "one window is left to work in";

    ASSERT_TRUE(destroyWindow(display, ids[1].toUInt()));
    expectEndedWell(child);
    EXPECT_EQ(bytesOfFile(folder.filePath(QStringLiteral("note.md"))), QByteArray("typed note"));
    EXPECT_EQ(recoveryCopies(root), QList<QByteArray>{"A draft"});
    server.terminate();
    server.waitForFinished(30000);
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
