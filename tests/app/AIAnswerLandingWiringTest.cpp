// Answers of a loopback model streamed into the note through the real panel:
// where they land (lines of their own, never inside the front matter), how a
// Stop or a failure inside a code fence leaves the note, the undo pill's
// Undo taking out exactly the answer, and a reply too long to keep.
#include "ai/engine/AIChatViewModel.h"
#include "ai/engine/ChatReplyRun.h"
#include "ai/engine/LLMReply.h"
#include "ai/engine/LLMService.h"
#include "ai/engine/LLMSettings.h"
#include "ai/panel/AIPanelView.h"
#include "ai/panel/ChatInputBar.h"
#include "ai/panel/ChatMessageListModel.h"
#include "ai/panel/ChatMessageListView.h"
#include "ai/panel/ChatMessageRow.h"
#include "ai/panel/ChatMarkdownView.h"
#include "ai/panel/ChatPromptEditor.h"
#include "ai/panel/ChatStreamingBubble.h"
#include "platform/ElidingLabel.h"
#include "chrome/WindowChrome.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "window/DocumentAutoSave.h"
#include "voice/VoiceRecorder.h"
#include "window/RecordingCapsule.h"
#include "window/StreamLockNotice.h"
#include "window/WindowState.h"

#include "LoopbackHttpServer.h"
#include "PrivateSoundServer.h"
#include "QStringPrinter.h"
#include "ShownDocumentWindow.h"
#include "SpeechFixtures.h"
#include "VoiceMenu.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <chrono>

namespace {

// "Note.\n" with an answer typed on its empty last line, stopped after `kept`:
// the note keeps its final line break, so an answer that stopped inside a
// line is closed by it.
QString closedNote(const QString &kept)
{
    return QStringLiteral("Note.\n\n") + kept + (kept.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\n"));
}

QByteArray event(const QString &text)
{
    const QByteArray content = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    return "data: {\"choices\":[{\"delta\":{\"content\":" + content + "}}]}\n\n";
}

using End = LoopbackHttpServer::Script::End;

// A streamed answer of `pieces`; one that completes ends with the marker
// unless `marked` is false.
LoopbackHttpServer::Script answer(const QStringList &pieces, End end = End::complete, bool marked = true)
{
    LoopbackHttpServer::Script script;
    script.headers = {{"Content-Type", "text/event-stream"}};
    for (const QString &piece : pieces)
        script.pieces << event(piece);
    if (end == End::complete && marked)
        script.pieces << "data: [DONE]\n\n";
    script.end = end;
    script.paceMs = 20;
    return script;
}

// A click as the user makes it: it waits in the event queue behind whatever
// arrived before it.
void postClick(QWidget *widget)
{
    const QPointF at = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(at);
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
}

// A window with `note` as its document (the caret at `caret`) and the AI
// panel open, talking to a loopback model that streams into the editor.
struct AnswerWindow
{
    LoopbackHttpServer server;
    QTemporaryDir notes;
    ShownDocumentWindow w;
    MainWindowView *view = nullptr;
    AIPanelView *panel = nullptr;
    QString path;

    AnswerWindow(const QString &note, int caret)
    {
        UserDefaults &store = UserDefaults::standard();
        LLMSettings(store).setBaseURL(server.origin() + QStringLiteral("/v1"));
        store.setValue(LLMSettings::modelNameKey, QStringLiteral("loopback-model"));
        store.setValue(AIChatViewModel::streamIntoEditorKey, true);
        path = notes.filePath(QStringLiteral("Garden.md"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(note.toUtf8());
        file.close();
        view = w.delegate.openFile(path);
        EXPECT_TRUE(waitUntil([&] { return view->editorCoordinator() && editor()->textView()->documentText() == note; }));
        w.view = view;
        panel = w.openAIPanel();
        editor()->setSelectedRange({caret, 0});
    }
    ~AnswerWindow() { UserDefaults::standard().remove(AIChatViewModel::streamIntoEditorKey); }

    MarkdownEditorCoordinator *editor() const { return view->editorCoordinator(); }
    QString text() const { return editor()->textView()->documentText(); }
    QString saved() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    bool edited() const { return view->state()->hasUnsavedChanges(); }
    WindowAIUndoPill *pill() const { return view->findChild<WindowAIUndoPill *>(); }

    void ask(const QString &prompt)
    {
        ChatPromptEditor *field = panel->inputBar()->prompt();
        field->setFocus();
        QTest::keyClicks(field, prompt);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(view->chat()->isLoading());
    }
    bool idle() const { return !view->chat()->isLoading(); }
};

} // namespace

TEST(AIAnswerLandingWiringTest, AnswersAtTheStartOfANoteWithFrontMatterGoAfterItOnLinesOfTheirOwn)
{
    const QString frontMatter = QStringLiteral("---\ntitle: Garden plan\ntags: [garden]\n---\n");
    const QString body = QStringLiteral("# Garden\n\nThe beds go along the south wall.\n");
    AnswerWindow a(frontMatter + body, 0);
    a.server.route("/v1/chat/completions",
                   answer({QStringLiteral("## Garden plan summary\n\n"), QStringLiteral("- Beds along "),
                           QStringLiteral("the south wall\n")}));
    a.ask(QStringLiteral("Summarise"));
    ASSERT_TRUE(waitUntil([&] { return a.idle(); }, 30000));
    const QString first = QStringLiteral("## Garden plan summary\n\n- Beds along the south wall");
    EXPECT_EQ(a.text(), frontMatter + QStringLiteral("\n") + first + QStringLiteral("\n\n") + body);

    // A second answer, at the caret the first one left, is not glued to it.
    a.ask(QStringLiteral("Again"));
    ASSERT_TRUE(waitUntil([&] { return a.idle(); }, 30000));
    EXPECT_EQ(a.text(), frontMatter + QStringLiteral("\n") + first + QStringLiteral("\n\n") + first
                            + QStringLiteral("\n\n") + body);
}

TEST(AIAnswerLandingWiringTest, UndoTakesOutExactlyTheAnswerAfterAStopAFailureOrTypingElsewhere)
{
    const QString note = QStringLiteral("Intro paragraph.\nOutro paragraph.\n");
    const int caret = 16; // the end of the first line
    const QStringList inFence = {QStringLiteral("Here is the code:\n\n"), QStringLiteral("```python\n"),
                                 QStringLiteral("print(1)\n")};
    const QString landedInFence = QStringLiteral(
        "Intro paragraph.\n\nHere is the code:\n\n```python\nprint(1)\n```\n\n\nOutro paragraph.\n");
    const QString endedEarly
        = QStringLiteral("The reply ended early: the connection closed before the answer was complete.");
    const QString atLengthLimit = QStringLiteral("The answer stopped at the model's length limit.");
    struct Case {
        const char *what;
        End end;
        bool marked;
        bool stop;
        bool clickInEditor;
        bool typeElsewhere;
        QString landed;
        bool cutOff;
        QString error;
        // The model ends the answer at its length limit, then [DONE].
        bool atLimit = false;
    };
    const Case cases[] = {
        {"stopped inside a fence", End::stall, true, true, false, false, landedInFence, true, {}},
        {"dropped inside a fence", End::drop, true, false, false, false, landedInFence, true, endedEarly},
        {"closed without its end marker inside a fence", End::complete, false, false, false, false, landedInFence,
         true, endedEarly},
        {"ended at the model's length limit inside a fence", End::complete, true, false, false, false, landedInFence,
         true, atLengthLimit, true},
        {"finished, then typing elsewhere", End::complete, true, false, false, true, landedInFence, false, {}},
        {"finished, then a click in the editor and time to read", End::complete, true, false, true, false,
         landedInFence, false, {}},
        {"finished, then a click and typing elsewhere", End::complete, true, false, true, true, landedInFence, false,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AnswerWindow a(note, caret);
        QStringList pieces = inFence;
        if (c.end == End::complete && c.marked && !c.atLimit)
            pieces << QStringLiteral("```\n");
        LoopbackHttpServer::Script script = answer(pieces, c.end, c.marked);
        if (c.atLimit)
            script.pieces.insert(script.pieces.size() - 1,
                                 R"(data: {"choices":[{"index":0,"delta":{},"finish_reason":"length"}]})" "\n\n");
        a.server.route("/v1/chat/completions", script);
        if (c.clickInEditor)
            a.view->autoSave()->setPauseMs(200);
        a.ask(QStringLiteral("Show code"));
        if (c.stop) {
            ASSERT_TRUE(waitUntil([&] { return a.text().contains(QStringLiteral("print(1)")); }, 30000));
            QTest::mouseClick(a.panel->inputBar()->stopButton(), Qt::LeftButton);
        }
        ASSERT_TRUE(waitUntil([&] { return a.idle(); }, 30000));
        EXPECT_EQ(a.text(), c.landed);
        ASSERT_TRUE(waitUntil([&] { return a.pill() && a.pill()->isVisible(); }));
        EXPECT_EQ(a.pill()->message(), c.atLimit  ? atLengthLimit
                                       : c.cutOff ? QStringLiteral("AI answer cut off")
                                                  : QStringLiteral("AI text inserted"));
        // A reply that ended early says so, and shows no speed as if whole;
        // the stored answer keeps the text with the reason after it.
        if (!c.error.isEmpty()) {
            EXPECT_EQ(a.view->chat()->errorMessage(), c.error);
            EXPECT_TRUE(a.panel->inputBar()->errorLabel()->isVisible());
            EXPECT_FALSE(a.view->chat()->tokensPerSecond());
            EXPECT_EQ(a.view->chat()->visibleMessages().last().content,
                      inFence.join(QString()) + QStringLiteral("\n\n[Error: ") + c.error + QStringLiteral("]"));
        }
        // In the panel, "[Cancelled]" and "[Error: …]" follow the code
        // block, closed for them, instead of reading as its last line.
        if (c.cutOff) {
            ChatMessageListView *list = a.panel->messageArea();
            const ChatMessageListModel &rows = list->model();
            ASSERT_TRUE(waitUntil([&] { return list->rowWidget(rows.row(rows.rowCount() - 1).id); }));
            QTextDocument *shown = list->rowWidget(rows.row(rows.rowCount() - 1).id)->textView()->document();
            const QTextBlock last = shown->lastBlock();
            EXPECT_TRUE(last.text().startsWith(c.stop ? QStringLiteral("[Cancelled]") : QStringLiteral("[Error: ")))
                << qPrintable(last.text());
            EXPECT_EQ(QTextCursor(last).currentFrame(), shown->rootFrame());
            EXPECT_TRUE(shown->toPlainText().contains(QStringLiteral("print(1)")));
        }

        QString expected = note;
        HighlightingTextView *text = a.editor()->textView();
        if (c.clickInEditor) {
            // A real click on the last line moves the caret out of the answer.
            QTextCursor outro(text->document());
            outro.setPosition(int(a.text().indexOf(QStringLiteral("Outro"))) + 2);
            QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, text->cursorRect(outro).center());
            ASSERT_EQ(a.editor()->selectedRange().location, outro.position());
            // Reading an answer takes a while; the pill waits for the user,
            // also after the note saved itself meanwhile.
            if (!c.typeElsewhere) {
                QTest::qWait(11000);
                EXPECT_TRUE(waitUntil([&] { return a.saved() == c.landed && !a.edited(); }));
            }
            ASSERT_TRUE(a.pill()->isVisible());
        }
        if (c.typeElsewhere) {
            text->setFocus();
            QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
            QTest::keyClicks(text, QStringLiteral("Note: "));
            QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(text, QStringLiteral("End."));
            expected = QStringLiteral("Note: ") + note + QStringLiteral("End.");
            ASSERT_TRUE(a.pill()->isVisible());
        }
        QTest::mouseClick(a.pill()->undoButton(), Qt::LeftButton);
        EXPECT_EQ(a.text(), expected);
        EXPECT_TRUE(waitUntil([&] { return !a.pill()->isVisible(); }));
        // Taken out after a save, the answer is an edit like any other: the
        // note is marked edited until it saves itself again.
        if (c.clickInEditor && !c.typeElsewhere) {
            EXPECT_TRUE(a.edited());
            EXPECT_TRUE(waitUntil([&] { return a.saved() == expected && !a.edited(); }));
        }
        // One step: Undo in the editor brings the answer back whole.
        a.editor()->textView()->undo();
        EXPECT_EQ(a.text().size(), expected.size() + c.landed.size() - note.size());
    }
}

TEST(AIAnswerLandingWiringTest, AnAnswerWithLineBreaksInPlaceOfASelectionInsideALineGoesOnLinesOfItsOwn)
{
    const QString note = QStringLiteral("Keep this start. REPLACE THIS PART. Keep this end.\n\nLast line.\n");
    const TextRange part{17, 18};
    struct Case {
        const char *what;
        QStringList pieces;
        QString landed;
    };
    const Case cases[] = {
        {"a code block", {QStringLiteral("```python\n"), QStringLiteral("print(1)\n"), QStringLiteral("```\n")},
         QStringLiteral("Keep this start.\n\n```python\nprint(1)\n```\n\n\nKeep this end.\n\nLast line.\n")},
        {"paragraphs", {QStringLiteral("One "), QStringLiteral("paragraph.\n\n"), QStringLiteral("- one\n- two\n")},
         QStringLiteral("Keep this start.\n\nOne paragraph.\n\n- one\n- two\n\nKeep this end.\n\nLast line.\n")},
        {"one line", {QStringLiteral("A better "), QStringLiteral("part.\n")},
         QStringLiteral("Keep this start. A better part. Keep this end.\n\nLast line.\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AnswerWindow a(note, 0);
        a.editor()->setSelectedRange(part);
        a.server.route("/v1/chat/completions", answer(c.pieces));
        a.ask(QStringLiteral("Rewrite"));
        ASSERT_TRUE(waitUntil([&] { return a.idle(); }, 30000));
        EXPECT_EQ(a.text(), c.landed);
        ASSERT_TRUE(waitUntil([&] { return a.pill() && a.pill()->isVisible(); }));
        QTest::mouseClick(a.pill()->undoButton(), Qt::LeftButton);
        EXPECT_EQ(a.text(), note);
        EXPECT_EQ(a.editor()->selectedRange(), part);
    }
}

// A Backspace that takes a line feed out of the blank line the note already
// had next to an answer joins the user's paragraph to the answer; taking the
// answer out then would join the user's two paragraphs, so that edit ends the
// pill instead. The editor's own Undo still gives the line feed back.
TEST(AIAnswerLandingWiringTest, ABackspaceIntoTheBlankLineNextToAnAnswerEndsThePill)
{
    struct Case {
        const char *what;
        QString note;
        int caret;
        QString landed;
        // Keys that bring the caret to the start of the line after the blank line.
        QList<QPair<Qt::Key, Qt::KeyboardModifiers>> keys;
        QString afterBackspace;
    };
    const QString alpha = QStringLiteral("Alpha paragraph text.");
    const QString beta = QStringLiteral("Beta paragraph here.\n");
    const Case cases[] = {
        {"at the start of the paragraph below the answer", alpha + QStringLiteral("\n\n") + beta, int(alpha.size()),
         alpha + QStringLiteral("\n\nAnswer text.\n\n") + beta,
         {{Qt::Key_End, Qt::ControlModifier}, {Qt::Key_Up, Qt::NoModifier}, {Qt::Key_Home, Qt::NoModifier}},
         alpha + QStringLiteral("\n\nAnswer text.\n") + beta},
        {"at the start of the answer, below the paragraph above", alpha + QStringLiteral("\n\n") + beta,
         int(alpha.size()) + 2, alpha + QStringLiteral("\n\nAnswer text.\n\n") + beta,
         {{Qt::Key_Home, Qt::ControlModifier}, {Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Down, Qt::NoModifier},
          {Qt::Key_Home, Qt::NoModifier}},
         alpha + QStringLiteral("\nAnswer text.\n\n") + beta},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AnswerWindow a(c.note, c.caret);
        a.server.route("/v1/chat/completions", answer({QStringLiteral("Answer "), QStringLiteral("text.\n")}));
        a.ask(QStringLiteral("Write"));
        ASSERT_TRUE(waitUntil([&] { return a.idle(); }, 30000));
        ASSERT_EQ(a.text(), c.landed);
        ASSERT_TRUE(waitUntil([&] { return a.pill() && a.pill()->isVisible(); }));
        HighlightingTextView *text = a.editor()->textView();
        text->setFocus();
        for (const auto &[key, modifiers] : c.keys)
            QTest::keyClick(text, key, modifiers);
        QTest::keyClick(text, Qt::Key_Backspace);
        EXPECT_EQ(a.text(), c.afterBackspace);
        EXPECT_TRUE(waitUntil([&] { return !a.pill()->isVisible(); }));
        QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(a.text(), c.landed);
    }
}

// An answer asked for with the caret inside a code block of the note goes
// after the block, its own fences and all: the note's block stays one block
// and the text after it stays text. The pill's Undo gives the note back.
TEST(AIAnswerLandingWiringTest, AnAnswerWithItsOwnFenceAskedInsideACodeBlockGoesAfterIt)
{
    const QString note = QStringLiteral("Intro.\n\n```python\nx = compute()\n```\n\nClosing words.\n");
    AnswerWindow a(note, int(note.indexOf(QStringLiteral("compute"))));
    a.server.route("/v1/chat/completions",
                   answer({QStringLiteral("In JavaScript:\n\n```js\nconst x = "), QStringLiteral("compute();\n```\n"),
                           QStringLiteral("\nAnd a bare one:\n```\nls\n```\n")}));
    a.ask(QStringLiteral("Translate"));
    ASSERT_TRUE(waitUntil([&] { return a.idle(); }, 30000));
    EXPECT_EQ(a.text(), QStringLiteral("Intro.\n\n```python\nx = compute()\n```\n\nIn JavaScript:\n\n```js\nconst x = "
                                       "compute();\n```\n\nAnd a bare one:\n```\nls\n```\n\n\nClosing words.\n"));
    ASSERT_TRUE(waitUntil([&] { return a.pill() && a.pill()->isVisible(); }));
    const QByteArray folder = qgetenv("TP_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        a.w.window->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/answer-after-code-block.png"));
    QTest::mouseClick(a.pill()->undoButton(), Qt::LeftButton);
    EXPECT_EQ(a.text(), note);
}

// An answer asked for with the caret put by keys inside a comment among a
// line's words goes after the comment: the comment stays whole, hidden on the
// page. One Ctrl+Z gives the note back byte for byte, and so does the pill's
// Undo.
TEST(AIAnswerLandingWiringTest, AnAnswerAskedInsideACommentAmongWordsGoesAfterIt)
{
    const QString note = QStringLiteral("Para with <!-- inline note --> comment.\n\nLast line.\n");
    const QString landed
        = QStringLiteral("Para with <!-- inline note -->\n\nThe answer.\n\ncomment.\n\nLast line.\n");
    for (const bool byPill : {false, true}) {
        SCOPED_TRACE(byPill ? "the pill's Undo" : "Ctrl+Z");
        AnswerWindow a(note, 0);
        HighlightingTextView *text = a.editor()->textView();
        text->setFocus();
        QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
        for (int at = 0; at < 22; ++at)
            QTest::keyClick(text, Qt::Key_Right);
        ASSERT_EQ(a.editor()->selectedRange(), (TextRange{22, 0}));
        a.server.route("/v1/chat/completions", answer({QStringLiteral("The "), QStringLiteral("answer.\n")}));
        a.ask(QStringLiteral("Write"));
        ASSERT_TRUE(waitUntil([&] { return a.idle(); }, 30000));
        EXPECT_EQ(a.text(), landed);
        ASSERT_TRUE(waitUntil([&] { return a.pill() && a.pill()->isVisible(); }));
        if (byPill) {
            QTest::mouseClick(a.pill()->undoButton(), Qt::LeftButton);
        } else {
            text->setFocus();
            QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
        }
        EXPECT_EQ(a.text(), note);
    }
}

TEST(AIAnswerLandingWiringTest, AReplyTooLongIsCutOffAndStopEndsAnyReplyAtOnce)
{
    // Far more than one answer may hold, as fast as the connection takes it,
    // and then the connection stays open: in lines, and as one unbroken run.
    const QString line = QString(99, QLatin1Char('x')) + QLatin1Char('\n');
    struct Case {
        const char *what;
        QString event;
        qsizetype kept;
    };
    const Case cases[] = {
        {"lines", line.repeated(650), LLMReply::maxReplyCharacters},
        {"one run", QString(65000, QLatin1Char('x')), LLMReply::maxUnbrokenRun},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AnswerWindow a(QStringLiteral("Note.\n"), 6);
        LoopbackHttpServer::Script flood = answer({}, End::stall);
        flood.paceMs = 0;
        const QByteArray piece = event(c.event);
        for (qsizetype sent = 0; sent <= c.kept + c.event.size(); sent += c.event.size())
            flood.pieces << piece;
        a.server.route("/v1/chat/completions", flood);
        a.ask(QStringLiteral("Everything"));
        ASSERT_TRUE(waitUntil([&] { return a.idle(); }, 60000));
        EXPECT_EQ(a.view->chat()->errorMessage(), QStringLiteral("The reply was too long and was cut off."));
        EXPECT_TRUE(a.panel->inputBar()->errorLabel()->isVisible());
        EXPECT_FALSE(a.panel->messageArea()->thinkingRow()->isVisible());
        EXPECT_TRUE(waitUntil([&] { return a.server.closedByClient() == 1; }, 20000));
        const QString kept = *a.view->chat()->lastResponse();
        EXPECT_EQ(kept.size(), c.kept);
        EXPECT_TRUE(a.text().startsWith(QStringLiteral("Note.\n\n") + kept.left(1000)));
    }

    AnswerWindow a(QStringLiteral("Note.\n"), 6);
    // Stop, while the model thinks and while a fast answer pours in, ends
    // the reply at once and closes its connection. The click waits in the
    // event queue behind what already arrived, as a user's does; nothing
    // that comes after it enters the note or the chat.
    LoopbackHttpServer::Script silent;
    silent.silent = true;
    LoopbackHttpServer::Script pouring = answer({}, End::stall);
    pouring.paceMs = 0;
    for (int i = 0; i < 20; ++i)
        pouring.pieces << event(line.repeated(650));
    for (const auto &[what, script] : {std::pair{"thinking", silent}, std::pair{"pouring", pouring}}) {
        SCOPED_TRACE(what);
        const bool answering = script.pieces.size() > 0;
        a.server.route("/v1/chat/completions", script);
        const int closed = a.server.closedByClient();
        const int asked = int(a.server.requests().size());
        a.ask(QStringLiteral("More"));
        ASSERT_TRUE(waitUntil([&] { return a.server.requests().size() > asked; }, 30000));
        if (answering) {
            ASSERT_TRUE(waitUntil([&] { return a.text().size() > 100000; }, 30000));
        }
        ASSERT_FALSE(a.idle());
        const QString atClick = a.text();
        postClick(a.panel->inputBar()->stopButton());
        ASSERT_TRUE(waitUntil([&] { return a.idle(); }, 30000));
        EXPECT_TRUE(waitUntil([&] { return a.server.closedByClient() == closed + 1; }, 20000));
        const QList<ChatMessage> stored = a.view->chat()->visibleMessages();
        if (!answering) {
            // Nothing came: the question is answered by the marker alone.
            EXPECT_EQ(a.text(), atClick);
            EXPECT_EQ(stored.last().role, ChatRole::Assistant);
            EXPECT_EQ(stored.last().content, QStringLiteral("[Cancelled]"));
            const ChatMessageListModel &rows = a.panel->messageArea()->model();
            EXPECT_EQ(rows.row(rows.rowCount() - 1).kind, ChatMessageListModel::RowKind::Assistant);
            continue;
        }
        // The note stays as it was at the click (its answer closed with a
        // line break when it ended inside a line), and the answer kept is
        // that text, marked cancelled.
        EXPECT_TRUE(a.text().startsWith(atClick));
        EXPECT_LE(a.text().size(), atClick.size() + 1);
        EXPECT_EQ(stored.last().content, *a.view->chat()->lastResponse() + QStringLiteral("\n\n[Cancelled]"));
        EXPECT_EQ(closedNote(*a.view->chat()->lastResponse()), a.text());
        ASSERT_TRUE(waitUntil([&] { return a.pill() && a.pill()->isVisible(); }));
        EXPECT_EQ(a.pill()->message(), QStringLiteral("AI answer cut off"));
    }
}

// A fast answer's Stop, clicked while the panel still says "Thinking…" (the
// answer has started to arrive, the note has none of it yet) and clicked
// once the note has begun to take it in while far more has arrived: the
// click waits in the event queue behind what arrived, as a user's does, and
// nothing of the answer enters the note or the chat after it. The note takes
// a fast answer in slices, so no edit holds a click for long.
TEST(AIAnswerLandingWiringTest, StopDuringAFastAnswerHoldsFromEveryStateOfIt)
{
    const QString line = QString(99, QLatin1Char('x')) + QLatin1Char('\n');
    LoopbackHttpServer::Script pouring = answer({}, End::stall);
    pouring.paceMs = 0;
    for (int i = 0; i < 20; ++i)
        pouring.pieces << event(line.repeated(650));
    enum class ClickWhen { thinking, noteBehind };
    for (ClickWhen when : {ClickWhen::thinking, ClickWhen::noteBehind}) {
        SCOPED_TRACE(when == ClickWhen::thinking ? "thinking" : "note behind");
        const QString note = QStringLiteral("Note.\n");
        AnswerWindow a(note, 6);
        a.server.route("/v1/chat/completions", pouring);
        AIChatViewModel &chat = *a.view->chat();
        QTextDocument *document = a.editor()->textView()->document();
        bool clicked = false;
        QString atClick;
        qsizetype largestEdit = 0;
        bool chatShowedText = false;
        const auto click = [&] {
            clicked = true;
            postClick(a.panel->inputBar()->stopButton());
        };
        // The note as the click finds it when its turn comes.
        QObject::connect(a.panel->inputBar()->stopButton(), &QAbstractButton::pressed, &chat,
                         [&] { atClick = a.text(); });
        QObject::connect(document, &QTextDocument::contentsChange, &chat, [&](int, int, int added) {
            largestEdit = std::max<qsizetype>(largestEdit, added);
            if (!clicked && when == ClickWhen::noteBehind && added > 0)
                click();
        });
        QObject::connect(&chat, &AIChatViewModel::figuresChanged, &chat, [&] {
            // The first text has reached the chat model; none of it is shown yet.
            if (!clicked && when == ClickWhen::thinking && chat.timeToFirstToken()) {
                EXPECT_EQ(a.text(), note);
                click();
            }
        });
        QObject::connect(&chat, &AIChatViewModel::streamingContentChanged, &chat, [&] {
            chatShowedText = chatShowedText || !chat.streamingContent().isEmpty();
        });
        a.ask(QStringLiteral("Everything"));
        ASSERT_TRUE(waitUntil([&] { return a.idle(); }, 60000));
        ASSERT_TRUE(clicked);
        EXPECT_TRUE(waitUntil([&] { return a.server.closedByClient() == 1; }, 20000));
        const ChatMessage stored = chat.visibleMessages().last();
        EXPECT_EQ(stored.role, ChatRole::Assistant);
        EXPECT_LE(largestEdit, ChatReplyRun::editorSliceCharacters + 2);
        // A click posted while the panel thinks is handled before the note
        // takes a slice unless the machine is busy enough to run the editor's
        // turn first; then it holds as a click behind the note does.
        if (when == ClickWhen::thinking && atClick == note) {
            EXPECT_EQ(a.text(), note);
            EXPECT_FALSE(chatShowedText);
            EXPECT_EQ(stored.content, QStringLiteral("[Cancelled]"));
            EXPECT_FALSE(chat.lastResponse());
            continue;
        }
        // The click came right after the note's first slice of the answer,
        // before the next; the note stays as it was then (its answer closed
        // with a line break when it ended inside a line), and the answer kept
        // is that text, marked cancelled.
        EXPECT_LE(atClick.size(), note.size() + ChatReplyRun::editorSliceCharacters + 2);
        EXPECT_TRUE(a.text().startsWith(atClick));
        EXPECT_LE(a.text().size(), atClick.size() + 1);
        ASSERT_TRUE(chat.lastResponse());
        EXPECT_EQ(closedNote(*chat.lastResponse()), a.text());
        EXPECT_EQ(stored.content, *chat.lastResponse() + ChatReplyRun::cancelledMarker);
        EXPECT_LT(chat.lastResponse()->size(), 20 * line.size() * 650);
    }
}

// A real click on Stop (the mouse on the button) while a fast answer pours
// in: once the first text of it has arrived while the panel still says
// "Thinking…" and the note holds none of it, and once the note has taken a
// first slice. The reply is one that waits whole to be read when its
// connection ends. Whatever the machine's speed, the note after the click is
// the note at the click, no slice enters it afterwards, and the chat shows
// the answer's text from the moment the note has any.
TEST(AIAnswerLandingWiringTest, AClickOnStopKeepsTheNoteAsItWasAtTheClick)
{
    const QString line = QStringLiteral("lorem ipsum dolor sit amet, consectetur adipiscing elit\n");
    LoopbackHttpServer::Script flood;
    flood.headers = {{"Content-Type", "text/event-stream"}};
    QByteArray body;
    for (int i = 0; i < 1000; ++i)
        body += event(line.repeated(40));
    flood.pieces = {body + "data: [DONE]\n\n"};
    flood.chunked = false;
    flood.untilClose = true;
    enum class ClickWhen { thinking, afterFirstSlice };
    for (ClickWhen when : {ClickWhen::thinking, ClickWhen::afterFirstSlice}) {
        SCOPED_TRACE(when == ClickWhen::thinking ? "thinking" : "after the first slice");
        const QString note = QStringLiteral("Note.\n");
        AnswerWindow a(note, 6);
        a.server.route("/v1/chat/completions", flood);
        AIChatViewModel &chat = *a.view->chat();
        QAbstractButton *stop = a.panel->inputBar()->stopButton();
        QTextDocument *document = a.editor()->textView()->document();
        bool clicked = false;
        QString atClick;
        bool chatShowedTextAtClick = false;
        bool thinkingAtClick = false;
        qsizetype addedAfterClick = 0;
        const auto click = [&] {
            if (clicked)
                return;
            clicked = true;
            atClick = a.text();
            chatShowedTextAtClick = !chat.streamingContent().isEmpty();
            thinkingAtClick = a.panel->messageArea()->thinkingRow()->isVisible();
            QTest::mouseClick(stop, Qt::LeftButton);
        };
        QObject::connect(document, &QTextDocument::contentsChange, &chat, [&](int, int, int added) {
            if (clicked)
                addedAfterClick += added;
            else if (when == ClickWhen::afterFirstSlice && added > 0)
                QTimer::singleShot(0, &chat, click);
        });
        QObject::connect(&chat, &AIChatViewModel::figuresChanged, &chat, [&] {
            if (when == ClickWhen::thinking && chat.timeToFirstToken())
                click();
        });
        a.ask(QStringLiteral("Everything"));
        ASSERT_TRUE(waitUntil([&] { return a.idle(); }, 60000));
        ASSERT_TRUE(clicked);
        const ChatMessage stored = chat.visibleMessages().last();
        EXPECT_EQ(stored.role, ChatRole::Assistant);
        EXPECT_FALSE(a.panel->messageArea()->thinkingRow()->isVisible());
        if (when == ClickWhen::thinking) {
            EXPECT_EQ(atClick, note);
            EXPECT_TRUE(thinkingAtClick);
            EXPECT_EQ(a.text(), note);
            EXPECT_EQ(addedAfterClick, 0);
            EXPECT_EQ(stored.content, ChatReplyRun::cancelledText);
            EXPECT_FALSE(chat.lastResponse());
            continue;
        }
        // The note took a slice before the click, and the chat showed it.
        EXPECT_GT(atClick.size(), note.size());
        EXPECT_LE(atClick.size(), note.size() + ChatReplyRun::editorSliceCharacters + 2);
        EXPECT_TRUE(chatShowedTextAtClick);
        EXPECT_FALSE(thinkingAtClick);
        // Only the line break that closes the answer's last line follows.
        EXPECT_LE(addedAfterClick, 1);
        EXPECT_TRUE(a.text().startsWith(atClick));
        ASSERT_TRUE(chat.lastResponse());
        EXPECT_EQ(closedNote(*chat.lastResponse()), a.text());
        EXPECT_EQ(stored.content, *chat.lastResponse() + ChatReplyRun::cancelledMarker);
    }
}

// Keys typed right after an answer that ended with a fence line, its own or
// one closed for it at a Stop, go on a line of their own after the fence: the
// fence still closes its code, the rest of the note is no code, the words do
// not join the paragraph below, and in a list item they stay in the item.
// One Ctrl+Z takes back the keys alone, the next the answer.
TEST(AIAnswerLandingWiringTest, KeysTypedAfterAnAnswerEndingWithAFenceLeaveItsFenceLineAsItWas)
{
    const QString note = QStringLiteral("Intro paragraph.\n\nOutro paragraph.\n");
    const QString item = QStringLiteral("- one\n- two\n");
    const QStringList ownFence = {QStringLiteral("Run:\n\n"), QStringLiteral("```sh\nmake\n"), QStringLiteral("```\n")};
    struct Case {
        const char *what;
        QString note;
        int caret;
        QStringList pieces;
        End end;
        QString typed;
    };
    const Case cases[] = {
        {"its own closing fence", note, 16, ownFence, End::complete,
         QStringLiteral("Intro paragraph.\n\nRun:\n\n```sh\nmake\n```\n]]\n\nOutro paragraph.\n")},
        {"a fence closed for it at a Stop", note, 16, {QStringLiteral("Run:\n\n"), QStringLiteral("```sh\nmake\n")},
         End::stall, QStringLiteral("Intro paragraph.\n\nRun:\n\n```sh\nmake\n```\n]]\n\nOutro paragraph.\n")},
        {"its own closing fence in a list item", item, 5, ownFence, End::complete,
         QStringLiteral("- one\n\n  Run:\n\n  ```sh\n  make\n  ```\n  ]]\n\n- two\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AnswerWindow a(c.note, c.caret);
        a.server.route("/v1/chat/completions", answer(c.pieces, c.end));
        a.ask(QStringLiteral("Show code"));
        if (c.end == End::stall) {
            ASSERT_TRUE(waitUntil([&] { return a.text().contains(QStringLiteral("make")); }, 30000));
            QTest::mouseClick(a.panel->inputBar()->stopButton(), Qt::LeftButton);
        }
        ASSERT_TRUE(waitUntil([&] { return a.idle(); }, 30000));
        const QString answered = a.text();
        HighlightingTextView *text = a.editor()->textView();
        text->setFocus();
        QTest::keyClicks(text, QStringLiteral("]]"));
        EXPECT_EQ(a.text(), c.typed);
        QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(a.text(), answered);
        QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(a.text(), c.note);
    }
}

// Keys typed and clicks made in the note while an answer is written into it
// are dropped: the window says so until the answer ends.
TEST(AIAnswerLandingWiringTest, KeysDroppedWhileAnAnswerStreamsInAreToldOfUntilItEnds)
{
    const QString note = QStringLiteral("Intro paragraph.\n");
    AnswerWindow a(note, 16);
    a.server.route("/v1/chat/completions", answer({QStringLiteral("An answer")}, End::stall));
    a.ask(QStringLiteral("Write"));
    ASSERT_TRUE(waitUntil([&] { return a.text().contains(QStringLiteral("An answer")); }, 30000));
    StreamLockNotice *notice = a.view->findChild<StreamLockNotice *>();
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->isVisible());

    HighlightingTextView *text = a.editor()->textView();
    const QString streamed = a.text();
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("ab"));
    EXPECT_EQ(a.text(), streamed);
    ASSERT_TRUE(waitUntil([&] { return notice->isVisible(); }));
    EXPECT_EQ(notice->text(), QStringLiteral("An AI answer is being written into the note. Typing works again when it ends."));
    // It stands over the editor.
    EXPECT_TRUE(QRect(text->mapToGlobal(QPoint()), text->size()).contains(notice->mapToGlobal(notice->rect().center())));

    QTest::mouseClick(a.panel->inputBar()->stopButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return a.idle(); }, 30000));
    EXPECT_TRUE(waitUntil([&] { return !notice->isVisible(); }));
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("!"));
    EXPECT_EQ(a.text(), QStringLiteral("Intro paragraph.\n\nAn answer!\n"));
}

// The model's answer stays open, however long the test waits for the words
// a busy machine recognises late: the program's limits on a server that
// sends nothing for a while do not end it before the test stops it.
struct UnhurriedModel
{
    UnhurriedModel() { LLMService::shared().setTimeLimits({std::chrono::hours(1), std::chrono::hours(1)}); }
    ~UnhurriedModel() { LLMService::shared().setTimeLimits({}); }
};

// Live Dictation started on the empty line after a paragraph, then an answer
// asked for at the end of that paragraph: words dictated while the answer
// streams go where the dictation's caret was, not into the answer, and the
// Undo of each pill takes out what it names and nothing else. The answer
// lands where it was asked for also when the words come before its first
// piece.
TEST(AIAnswerLandingWiringTest, WordsDictatedWhileAnAnswerStreamsGoWhereTheDictationsCaretWas)
{
    const QString note = QStringLiteral("First para.\n\nLast para.\n");
    const QString answered = QStringLiteral("First para.\n\nAn answer in two pieces.");
    const QString words = QStringLiteral("\n\ngo forward ten meters");
    const QString end = QStringLiteral("\n\nLast para.\n");
    struct Case {
        const char *what;
        // The dictation's pill's Undo while the answer streams.
        bool undoDictation;
        // The answer's first piece waits until the words are in.
        bool lateAnswer = false;
    };
    const Case cases[] = {{"the dictation's pill, then the answer's", true},
                          {"the answer's pill", false},
                          {"the answer's first piece after the words", false, true}};
    const UnhurriedModel unhurried;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PrivateSoundServer sound;
        ASSERT_TRUE(sound.start());
        AnswerWindow a(note, 12);
        LoopbackHttpServer::Script script =
            answer({QStringLiteral("An answer"), QStringLiteral(" in two pieces.")}, End::stall);
        if (c.lateAnswer)
            script.heldFrom = 0;
        a.server.route("/v1/chat/completions", script);
        VoiceRecorder *recorder = a.view->voiceRecorder();
        chooseVoiceItem(a.view, QStringLiteral("Live Dictation"));
        ASSERT_TRUE(recorder->isRecording());
        ASSERT_TRUE(sound.waitForListener());

        // The caret to the end of the first paragraph by keys, and an answer asked for there.
        HighlightingTextView *text = a.editor()->textView();
        text->setFocus();
        QTest::keyClick(text, Qt::Key_Up);
        QTest::keyClick(text, Qt::Key_End);
        ASSERT_EQ(a.editor()->selectedRange().location, 11);
        a.ask(QStringLiteral("Write"));
        const auto answerIn = [&] { return a.text().contains(QStringLiteral("two pieces.")); };
        if (c.lateAnswer)
            ASSERT_TRUE(waitUntil([&] { return a.server.held() == 1; }, 30000));
        else
            ASSERT_TRUE(waitUntil(answerIn, 30000));

        using namespace SpeechFixtures;
        sound.feedPcm(silence(0.5) + goForward() + silence(1.5));
        ASSERT_TRUE(waitUntil([&] { return a.text().contains(QStringLiteral("meters")); }, 180000));
        ASSERT_TRUE(waitUntil([&] { return a.view->recordingCapsule() != nullptr; }));
        QTest::mouseClick(a.view->recordingCapsule()->stopButton(), Qt::LeftButton);
        if (c.lateAnswer) {
            EXPECT_EQ(a.text(), QStringLiteral("First para.") + words + end);
            a.server.release();
            ASSERT_TRUE(waitUntil(answerIn, 30000));
        }
        EXPECT_EQ(a.text(), answered + words + end);
        if (!c.lateAnswer)
            ASSERT_TRUE(waitUntil([&] { return a.pill() && a.pill()->isVisible(); }));
        if (c.undoDictation) {
            EXPECT_EQ(a.pill()->message(), QStringLiteral("Dictation inserted"));
            QTest::mouseClick(a.pill()->undoButton(), Qt::LeftButton);
            EXPECT_EQ(a.text(), answered + end);
        }

        QTest::mouseClick(a.panel->inputBar()->stopButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return a.idle(); }, 30000));
        ASSERT_TRUE(waitUntil([&] { return a.pill() && a.pill()->isVisible(); }));
        EXPECT_EQ(a.pill()->message(), QStringLiteral("AI answer cut off"));
        QTest::mouseClick(a.pill()->undoButton(), Qt::LeftButton);
        EXPECT_EQ(a.text(), c.undoDictation ? note : QStringLiteral("First para.") + words + end);
    }
}
