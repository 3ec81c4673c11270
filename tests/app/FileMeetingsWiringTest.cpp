// Where the parts that keep a note's file meet. The rows are made from the
// states a note's window can be in (clean, edited, the row about another
// program's change up, its question on screen, an answer asked for and on
// its way into the note, dictation running with words in the note and more
// being heard, a voice note recording into an edited note) and what can
// happen then (another program writes, deletes or renames the file; Save,
// Ctrl+W and Ctrl+Q, with keys typed at once after each as by someone who
// has not seen a question come; Reload; Overwrite; and, in a child process,
// SIGTERM, SIGKILL and the session's end). For every row, after the next
// pause: nothing on disk is written over unless the user chose it, and every
// key typed is in the text, in the file or in a recovery copy; so is every
// dictated word and a voice note's link to its recording.
#include "ai/engine/AIChatViewModel.h"
#include "ai/engine/LLMService.h"
#include "ai/engine/LLMSettings.h"
#include "ai/panel/AIPanelView.h"
#include "ai/panel/ChatInputBar.h"
#include "ai/panel/ChatPromptEditor.h"
#include "platform/SystemQuitRequests.h"
#include "voice/VoiceRecorder.h"
#include "window/DocumentAutoSave.h"
#include "window/NoticeViews.h"
#include "window/RecordingCapsule.h"
#include "window/SideColumnView.h"
#include "window/SlotHost.h"
#include "window/WindowNotices.h"

#include "FileBytes.h"
#include "LoopbackHttpServer.h"
#include "ModalQuestions.h"
#include "PrivateSoundServer.h"
#include "QStringPrinter.h"
#include "ShownDocumentWindow.h"
#include "SpeechFixtures.h"
#include "VoiceMenu.h"

#include <QBuffer>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <csignal>
#include <functional>
#include <cstdio>
#include <optional>

namespace {

const QByteArray note = "First para.\n\nSecond para.\n\nThird para.\n";
// The other program's versions: each holds "OTHER".
const QByteArray theirs = "First para.\n\nSecond para.\n\nThird OTHER para.\n";
const QByteArray theirsAgain = "First para.\n\nSecond para.\n\nThird OTHER para, again.\n";
// Typed at the end of the first line before what happens, and at once after.
const QString typedBefore = QStringLiteral(" mine");
const QString typedAfter = QStringLiteral(" KEPT");
const QString answerText = QStringLiteral("Answer words.");
// What the dictation hears: said once and handed on into the note, then
// said again: still being heard when what happens comes, or handed on at the
// silence after it a moment before (either way every word is kept).
const QString dictated = QStringLiteral("ten meters");

enum class State { clean, edited, rowUp, questionShown, answerComing, answerComingChanged, dictating, recordingVoiceNote };
enum class Event {
    otherWrites,
    otherDeletes,
    otherRenames,
    save,
    closeTab,
    quit,
    reload,
    overwrite,
    sigterm,
    sigkill,
    sessionEnd,
};

const char *nameOf(State state)
{
    switch (state) {
    case State::clean:
        return "clean";
    case State::edited:
        return "edited";
    case State::rowUp:
        return "the row up";
    case State::questionShown:
        return "the question shown";
    case State::answerComing:
        return "an answer coming";
    case State::answerComingChanged:
        return "an answer coming, the file changed by another program";
    case State::dictating:
        return "dictating";
    case State::recordingVoiceNote:
        return "a voice note recording";
    }
    return "";
}

const char *nameOf(Event event)
{
    switch (event) {
    case Event::otherWrites:
        return "another program writes";
    case Event::otherDeletes:
        return "another program deletes";
    case Event::otherRenames:
        return "another program renames";
    case Event::save:
        return "Ctrl+S";
    case Event::closeTab:
        return "Ctrl+W";
    case Event::quit:
        return "Ctrl+Q";
    case Event::reload:
        return "Reload";
    case Event::overwrite:
        return "Overwrite";
    case Event::sigterm:
        return "SIGTERM";
    case Event::sigkill:
        return "SIGKILL";
    case Event::sessionEnd:
        return "the session's end";
    }
    return "";
}

bool typedInto(State state)
{
    return state == State::edited || state == State::rowUp || state == State::questionShown
           || state == State::recordingVoiceNote;
}

bool changedByAnother(State state)
{
    return state == State::rowUp || state == State::questionShown || state == State::answerComingChanged;
}

QByteArray streamed(const QString &text)
{
    const QByteArray content = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    return "data: {\"choices\":[{\"delta\":{\"content\":" + content + "}}]}\n\n";
}

QList<QByteArray> copiesUnder(const QString &root)
{
    QList<QByteArray> copies;
    QDirIterator found(root, {QStringLiteral("*.md")}, QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext())
        copies.append(bytesOfFile(found.next()));
    return copies;
}

// Keys as the window system gives them: to the window that holds the
// keyboard (where a window a modal question blocks drops them), one after
// the other, each once what the one before it did has been shown. False
// when nothing of the program's was there to take them (it had closed), or
// an answer being typed into the note held the editor (which drops keys
// then, and says so).
bool typeWhereTheKeysGo(const QString &keys, const std::function<bool()> &noteLocked)
{
    bool delivered = false;
    for (const QChar key : keys) {
        QCoreApplication::processEvents();
        QWindow *to = QGuiApplication::focusWindow();
        // The window that had the keyboard went: the window manager gives it
        // to the document's window.
        if (!to || !to->isVisible()) {
            const QWidgetList windows = QApplication::topLevelWidgets();
            const auto shown = std::find_if(windows.cbegin(), windows.cend(), [](const QWidget *window) {
                return qobject_cast<const DocumentWindow *>(window) && window->isVisible();
            });
            to = shown != windows.cend() ? (*shown)->windowHandle() : nullptr;
        }
        if (!to)
            continue;
        if (noteLocked())
            return false;
        delivered = true;
        QTest::keyClick(to, key.toLatin1());
    }
    return delivered;
}

// A note from its file in a window of its own, the caret at the end of its
// first line, an AI panel that streams answers into it from a loopback
// model whose answer waits until released.
struct NoteWindow
{
    LoopbackHttpServer server;
    QTemporaryDir dir;
    // The folder of the note, its settings and recovery copies: a child's
    // is its parent's, which outlives it.
    QString folder;
    UserDefaults defaults{folder + QStringLiteral("/s.ini")};
    QString root = folder + QStringLiteral("/Recovery");
    AppDelegate delegate{defaults, nullptr, root};
    QString path = folder + QStringLiteral("/Note.md");
    QString movedTo = folder + QStringLiteral("/Moved.md");
    QPointer<MainWindowView> view;
    QPointer<DocumentWindow> window;
    bool otherWrote = false;
    bool keysTyped = false;
    // A voice note's microphone and the vault its recording goes into; the
    // link to the recording the note is owed.
    std::optional<PrivateSoundServer> microphone;
    bool vaultOpen = false;
    QString voiceNote;

    explicit NoteWindow(const QString &in = {})
        : folder(in.isEmpty() ? dir.path() : in)
    {
        UserDefaults &store = UserDefaults::standard();
        LLMSettings(store).setBaseURL(server.origin() + QStringLiteral("/v1"));
        store.setValue(LLMSettings::modelNameKey, QStringLiteral("loopback-model"));
        store.setValue(AIChatViewModel::streamIntoEditorKey, true);
        // A busy machine's slowness is not a stalled server.
        LLMService::shared().setTimeLimits({std::chrono::hours(1), std::chrono::hours(1)});
        LoopbackHttpServer::Script answer;
        answer.headers = {{"Content-Type", "text/event-stream"}};
        answer.pieces << streamed(answerText) << "data: [DONE]\n\n";
        answer.heldFrom = 0;
        server.route("/v1/chat/completions", answer);

        EXPECT_TRUE(putFileBytes(path, note));
        view = delegate.openFile(path);
        window = qobject_cast<DocumentWindow *>(view->window());
        window->show();
        window->activateWindow();
        EXPECT_TRUE(waitUntil([&] {
            return view->editorCoordinator() && window->isActiveWindow() && text()->documentText() == note;
        }));
        QTextCursor caret(text()->document());
        caret.setPosition(11);
        text()->setTextCursor(caret);
        text()->setFocus();
    }
    ~NoteWindow()
    {
        // An answer still coming ends before the windows go.
        if (view)
            view->chat()->stopGenerating();
        server.release();
        LLMService::shared().setTimeLimits({});
        UserDefaults::standard().remove(AIChatViewModel::streamIntoEditorKey);
        for (DocumentWindow *open : delegate.windows()) {
            for (MainWindowView *tab : open->views())
                tab->state()->setHasUnsavedChanges(false);
            delete open;
        }
        if (vaultOpen)
            VaultManager::shared().closeVault();
    }

    HighlightingTextView *text() const { return view->editorCoordinator()->textView(); }
    // An answer being written into the note: its editor drops keys then.
    bool noteLocked() const { return view && view->editorCoordinator() && text()->isStreamLocked; }
    bool alive() const { return view && window && window->isVisible(); }
    DiskConflictBanner *row() const { return view ? view->notices()->diskConflictBanner() : nullptr; }

    // The next pause in typing: what it writes is on disk when it returns.
    void pause()
    {
        if (!view)
            return;
        view->autoSave()->saveSoon();
        EXPECT_TRUE(waitUntil([&] { return !view || !view->autoSave()->isWriting(); }, 30000));
    }

    void anotherProgramWrites()
    {
        ASSERT_TRUE(putFileBytes(path, otherWrote ? theirsAgain : theirs));
        otherWrote = true;
    }

    void askForAnAnswer()
    {
        // Opened as a user opens it, with its shortcut from the editor.
        auto *panel = qobject_cast<AIPanelView *>(view->sideColumnView()->aiContent()->content());
        ASSERT_NE(panel, nullptr);
        if (!panel->isVisible()) {
            text()->setFocus();
            QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
            ASSERT_TRUE(waitUntil([&] { return panel->isVisible(); }));
        }
        ChatPromptEditor *field = panel->inputBar()->prompt();
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("Say something"));
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return view->editorCoordinator()->isStreamingInsert && server.held() == 1; }, 30000));
        text()->setFocus();
    }

    // Live dictation from the voice menu, hearing the packaged speech: said
    // once and handed on into the note at the silence after it, said again
    // and heard (handed on too at its own silence, a moment later).
    void startDictation()
    {
        VoiceRecorder *recorder = view->voiceRecorder();
        using namespace SpeechFixtures;
        const QByteArray heard = silence(0.3) + goForward() + silence(1.0) + goForward();
        recorder->setDictationInput([heard] {
            auto device = std::make_unique<QBuffer>();
            device->setData(heard);
            device->open(QIODevice::ReadOnly);
            return device;
        });
        text()->setFocus();
        chooseVoiceItem(view, QStringLiteral("Live Dictation"));
        ASSERT_TRUE(recorder->isRecording());
        // The live line holds both: the words handed on and those being
        // heard. Generous: a decoder starts in seconds, slower on a loaded
        // machine.
        ASSERT_TRUE(waitUntil([&] {
            return text()->documentText().contains(dictated) && recorder->liveText().count(dictated) == 2;
        }, 180000)) << text()->documentText().toStdString() << "|" << recorder->liveText().toStdString();
    }

    // A voice note from the voice menu, into a vault beside the note, from a
    // microphone that hears a voice-like sound.
    void startVoiceNote()
    {
        const QString vault = folder + QStringLiteral("/Vault");
        ASSERT_TRUE(QDir().mkpath(vault));
        VaultManager::shared().openVault(QUrl::fromLocalFile(vault));
        vaultOpen = true;
        microphone.emplace();
        ASSERT_TRUE(microphone->start());
        ASSERT_NO_FATAL_FAILURE(recordVoiceNote(view, *microphone));
        voiceNote = QStringLiteral("![[") + *view->voiceRecorder()->lastRelativePath() + QStringLiteral("]]");
    }

    void enter(State state)
    {
        if (typedInto(state))
            QTest::keyClicks(text(), typedBefore);
        switch (state) {
        case State::clean:
        case State::edited:
            break;
        case State::rowUp: {
            // The question the pause's find brings is cancelled: the row stays.
            const ModalQuestions answers({QStringLiteral("Cancel")});
            anotherProgramWrites();
            pause();
            ASSERT_TRUE(waitUntil([&] { return answers.asked() == 1 && !shownQuestion(); }));
            ASSERT_NE(row(), nullptr);
            text()->setFocus();
            break;
        }
        case State::questionShown:
            anotherProgramWrites();
            pause();
            ASSERT_TRUE(waitUntil([&] { return shownQuestion() != nullptr; }));
            break;
        case State::answerComing:
            askForAnAnswer();
            break;
        case State::answerComingChanged:
            askForAnAnswer();
            anotherProgramWrites();
            // The window shows it has not taken the other program's text as
            // its own: the row says so.
            EXPECT_TRUE(waitUntil([&] { return row() != nullptr; })) << "no row";
            break;
        case State::dictating:
            startDictation();
            break;
        case State::recordingVoiceNote:
            startVoiceNote();
            break;
        }
        // The user is at work in the note (unless its question is up).
        if (state != State::questionShown) {
            window->activateWindow();
            text()->setFocus();
            ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow() && text()->hasFocus(); }));
        }
    }

    // A command's key, to the window that has the keyboard, and keys typed
    // at once after it: as soon as the question it brings is on screen, or
    // once what the key does is done when it brings none.
    void pressThenType(Qt::Key key)
    {
        bool typed = false;
        QPointer<QMessageBox> typedAt;
        const auto typeOnce = [&] {
            if (typed)
                return;
            typed = true;
            typedAt = shownQuestion();
            keysTyped = typeWhereTheKeysGo(typedAfter, [this] { return noteLocked(); });
        };
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QMessageBox *box = shownQuestion();
            // A question that comes after the keys (the command's own, after
            // the one it stepped aside) gets them too.
            if (typed && box && box != typedAt)
                typed = false;
            if (box || QApplication::activeModalWidget())
                typeOnce();
        });
        watch.start(1);
        // To the widget that has the keyboard; the press alone, as what it
        // pressed may be gone before the release (Ctrl+W, Ctrl+Q, a question
        // stepping aside).
        QCoreApplication::processEvents();
        QTest::keyPress(QApplication::focusWidget() ? QApplication::focusWidget() : window.data(), key,
                        Qt::ControlModifier);
        // What a key pressed at a question does comes a turn later: after
        // it, once it has put its question up or done what it does.
        bool turned = false;
        QTimer::singleShot(0, [&] { turned = true; });
        waitUntil([&] { return turned; });
        typeOnce();
    }

    void clickInRow(bool reload)
    {
        if (!row()) {
            if (!otherWrote)
                anotherProgramWrites();
            pause();
            ASSERT_TRUE(waitUntil([&] { return row() != nullptr; }));
        }
        QPushButton *button = reload ? row()->reloadButton() : row()->overwriteButton();
        ASSERT_NE(button, nullptr);
        button->click();
        // Carried out at the event loop's next turn, before a key can come.
        ASSERT_TRUE(waitUntil([&] { return !row(); }));
    }

    void happen(Event event)
    {
        switch (event) {
        case Event::otherWrites:
            anotherProgramWrites();
            break;
        case Event::otherDeletes:
            ASSERT_TRUE(QFile::remove(path));
            break;
        case Event::otherRenames:
            ASSERT_TRUE(QFile::rename(path, movedTo));
            break;
        case Event::save:
            pressThenType(Qt::Key_S);
            return;
        case Event::closeTab:
            pressThenType(Qt::Key_W);
            return;
        case Event::quit:
            pressThenType(Qt::Key_Q);
            return;
        case Event::reload:
            // Dictation hands the second saying into the note at the silence
            // after it: that first, so the row does not depend on whether it
            // came before the click (Reload drops the note's text, as the
            // user asks).
            if (current == State::dictating)
                ASSERT_TRUE(waitUntil([&] { return text()->documentText().count(dictated) == 2; }, 60000));
            clickInRow(true);
            break;
        case Event::overwrite:
            clickInRow(false);
            break;
        case Event::sigterm:
        case Event::sigkill:
        case Event::sessionEnd:
            FAIL() << "a child's end";
        }
        // A clean note follows the file (its text, or its going away).
        if (event == Event::otherWrites && current == State::clean)
            EXPECT_TRUE(waitUntil([&] { return text()->documentText().toUtf8() == theirs; }));
        if ((event == Event::otherDeletes || event == Event::otherRenames) && current == State::clean)
            EXPECT_TRUE(waitUntil([&] { return view->state()->hasUnsavedChanges(); }));
        if (event == Event::otherWrites && current == State::answerComing)
            EXPECT_TRUE(waitUntil([&] { return row() != nullptr; })) << "no row";
        keysTyped = typeWhereTheKeysGo(typedAfter, [this] { return noteLocked(); });
    }

    // After the answer (if one comes) and the next pause: the texts kept.
    QList<QByteArray> kept()
    {
        // A recording still running ends as the user ends it: Stop.
        if (view && view->voiceRecorder()->isRecording()) {
            EXPECT_NE(view->recordingCapsule(), nullptr);
            if (view->recordingCapsule())
                QTest::mouseClick(view->recordingCapsule()->stopButton(), Qt::LeftButton);
        }
        if (view && view->chat()->isLoading()) {
            server.release();
            EXPECT_TRUE(waitUntil([&] { return !view || !view->chat()->isLoading(); }, 30000));
        }
        pause();
        QList<QByteArray> texts = copiesUnder(root);
        if (view)
            texts.append(view->text().toUtf8());
        texts.append(bytesOfFile(path));
        return texts;
    }

    State current = State::clean;
};

bool anyHolds(const QList<QByteArray> &texts, const QString &typed, int times = 1)
{
    return std::any_of(texts.cbegin(), texts.cend(),
                       [&](const QByteArray &text) { return text.count(typed.toUtf8()) >= times; });
}

// Whether `event` can happen in `state`: Reload and Overwrite are offered
// once the file changed under edits or an answer; a clean note follows the
// file instead.
bool applies(State state, Event event)
{
    if (state == State::answerComingChanged)
        return false; // the child's row only
    return !((event == Event::reload || event == Event::overwrite) && state == State::clean);
}

} // namespace

namespace {

// A test of its own for each state: each runs in a process of its own.
class FileMeetingsWiringTest : public ::testing::TestWithParam<State>
{
};

std::string stateName(const ::testing::TestParamInfo<State> &info)
{
    switch (info.param) {
    case State::clean:
        return "Clean";
    case State::edited:
        return "Edited";
    case State::rowUp:
        return "RowUp";
    case State::questionShown:
        return "QuestionShown";
    case State::answerComing:
        return "AnswerComing";
    case State::answerComingChanged:
        return "AnswerComingFileChanged";
    case State::dictating:
        return "Dictating";
    case State::recordingVoiceNote:
        return "RecordingVoiceNote";
    }
    return {};
}

} // namespace

TEST_P(FileMeetingsWiringTest, NothingWrittenOverUnaskedAndEveryKeyKept)
{
    const Event events[] = {Event::otherWrites, Event::otherDeletes, Event::otherRenames, Event::save,
                            Event::closeTab,    Event::quit,         Event::reload,       Event::overwrite};
    const State state = GetParam();
    {
        for (const Event event : events) {
            if (!applies(state, event))
                continue;
            SCOPED_TRACE(std::string(nameOf(state)) + ", then " + nameOf(event) + ", keys typed at once");
            NoteWindow w;
            w.current = state;
            w.enter(state);
            if (::testing::Test::HasFatalFailure())
                return;
            w.happen(event);
            if (::testing::Test::HasFatalFailure())
                return;
            const QList<QByteArray> texts = w.kept();
            // Every key typed is somewhere: in the text, the file or a
            // recovery copy. (Keys typed after the program closed the
            // window are no longer its.)
            // (Reload is the user's choice to drop the edits.)
            if (typedInto(state) && event != Event::reload)
                EXPECT_TRUE(anyHolds(texts, typedBefore)) << "before: " << texts.join("|").toStdString();
            if (w.keysTyped)
                EXPECT_TRUE(anyHolds(texts, typedAfter)) << "after: " << texts.join("|").toStdString();
            // Both times it was said: the words handed on before, and those
            // still being heard (unless Reload dropped them with the note's
            // text).
            if (state == State::dictating && event != Event::reload)
                EXPECT_TRUE(anyHolds(texts, dictated, 2)) << "dictated: " << texts.join("|").toStdString();
            if (state == State::recordingVoiceNote)
                EXPECT_TRUE(anyHolds(texts, w.voiceNote)) << "voice note: " << texts.join("|").toStdString();
            // Nothing on disk written over unless the user chose it.
            const QByteArray onDisk = bytesOfFile(w.path);
            if (event == Event::otherDeletes || event == Event::otherRenames) {
                EXPECT_EQ(onDisk, QByteArray("<missing>")) << "written again where it was";
                if (event == Event::otherRenames)
                    EXPECT_TRUE(bytesOfFile(w.movedTo) == note || bytesOfFile(w.movedTo) == theirs);
            } else if (event == Event::overwrite) {
                EXPECT_EQ(onDisk, w.view ? w.view->text().toUtf8() : QByteArray()) << "Overwrite";
            } else if (w.otherWrote) {
                EXPECT_TRUE(onDisk.contains("OTHER")) << "their change written over: " << onDisk.toStdString();
            }
            if (event == Event::reload && w.view)
                EXPECT_TRUE(w.view->text().contains(QStringLiteral("OTHER"))) << "not reloaded";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(States, FileMeetingsWiringTest,
                         ::testing::Values(State::clean, State::edited, State::rowUp, State::questionShown,
                                           State::answerComing, State::dictating, State::recordingVoiceNote),
                         stateName);

namespace {

const char folderVariable[] = "TP_FILE_MEETINGS_FOLDER";
const char stateVariable[] = "TP_FILE_MEETINGS_STATE";

void say(const QByteArray &line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

} // namespace

// The child: a note in the state its parent names, kept on disk at a pause,
// then running until the system ends it. The session's end comes as Qt's
// session management brings it: the request to keep the user's work, then a
// quit sent to the application (when "end-session" appears in its folder).
TEST(FileMeetingsChild, DISABLED_Child)
{
    const QString folder = qEnvironmentVariable(folderVariable);
    const auto state = State(qEnvironmentVariableIntValue(stateVariable));
    ASSERT_FALSE(folder.isEmpty());
    NoteWindow w(folder);
    SystemQuitRequests requests;
    w.delegate.followSystemQuit(requests);
    w.current = state;
    w.enter(state);
    ASSERT_FALSE(::testing::Test::HasFailure());
    w.pause();
    QTimer ending;
    QObject::connect(&ending, &QTimer::timeout, [&] {
        if (!QFileInfo::exists(folder + QStringLiteral("/end-session")))
            return;
        ending.stop();
        Q_EMIT requests.saveRequested();
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
    });
    ending.start(20);
    say("note " + w.path.toUtf8());
    say("root " + w.root.toUtf8());
    say("owed " + w.voiceNote.toUtf8());
    say("ready");
    const int code = QApplication::exec();
    say("ended " + QByteArray::number(code));
}

// The system ends the program in each state: SIGTERM, SIGKILL after a pause,
// or the session's end. The file keeps the other program's text; the text
// typed, and the note's own, are in the file or a recovery copy; the program
// ends, without a question.
class FileMeetingsEndWiringTest : public FileMeetingsWiringTest
{
};

TEST_P(FileMeetingsEndWiringTest, TheSystemsEndKeepsEveryTextAndWritesNothingOver)
{
    const Event ends[] = {Event::sigterm, Event::sigkill, Event::sessionEnd};
    const State state = GetParam();
    {
        for (const Event end : ends) {
            SCOPED_TRACE(std::string(nameOf(state)) + ", then " + nameOf(end));
            QTemporaryDir folder;
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(folderVariable), folder.path());
            environment.insert(QString::fromLatin1(stateVariable), QString::number(int(state)));
            child.setProcessEnvironment(environment);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_also_run_disabled_tests"),
                         QStringLiteral("--gtest_filter=FileMeetingsChild.DISABLED_Child")});
            ASSERT_TRUE(child.waitForStarted(30000));
            QByteArray said;
            ASSERT_TRUE(waitUntil([&] {
                said += child.readAllStandardOutput();
                return said.contains("ready\n") || child.state() == QProcess::NotRunning;
            }, 120000)) << said.toStdString();
            ASSERT_EQ(child.state(), QProcess::Running) << said.toStdString() << child.readAllStandardError().toStdString();
            const auto value = [&](const QByteArray &name) {
                const qsizetype at = said.indexOf(name + ' ');
                return QString::fromUtf8(said.mid(at + name.size() + 1, said.indexOf('\n', at) - at - name.size() - 1));
            };
            const QString path = value("note");
            const QString root = value("root");
            switch (end) {
            case Event::sigterm:
                ::kill(pid_t(child.processId()), SIGTERM);
                break;
            case Event::sigkill:
                child.kill();
                break;
            default:
                ASSERT_TRUE(putFileBytes(folder.filePath(QStringLiteral("end-session")), ""));
                break;
            }
            if (!child.waitForFinished(60000)) {
                child.kill();
                child.waitForFinished(30000);
                ADD_FAILURE() << "still running";
            }
            said += child.readAllStandardOutput();
            if (end != Event::sigkill)
                EXPECT_TRUE(said.contains("ended 0")) << said.toStdString();
            QList<QByteArray> texts = copiesUnder(root);
            texts.append(bytesOfFile(path));
            if (typedInto(state))
                EXPECT_TRUE(anyHolds(texts, typedBefore)) << texts.join("|").toStdString();
            EXPECT_TRUE(anyHolds(texts, QStringLiteral("Second para.")));
            // Dictated words: those handed on before the pause, and (unless
            // killed) those still being heard; a voice note's link (unless
            // killed while it recorded).
            if (state == State::dictating)
                EXPECT_TRUE(anyHolds(texts, dictated, end == Event::sigkill ? 1 : 2)) << texts.join("|").toStdString();
            if (state == State::recordingVoiceNote && end != Event::sigkill)
                EXPECT_TRUE(anyHolds(texts, value("owed"))) << texts.join("|").toStdString();
            if (changedByAnother(state))
                EXPECT_TRUE(bytesOfFile(path).contains("OTHER")) << "their change written over";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(States, FileMeetingsEndWiringTest,
                         ::testing::Values(State::edited, State::rowUp, State::questionShown,
                                           State::answerComingChanged, State::dictating, State::recordingVoiceNote),
                         stateName);
