// Speech as a user meets it: the editor pane bar's microphone menu, a private
// sound server whose microphone hears recorded human speech, and the
// capsule's Stop.
#include "PrivateSoundServer.h"
#include "ShownDocumentWindow.h"
#include "SpeechFixtures.h"
#include "VoiceMenu.h"

#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorView.h"
#include "voice/VoiceRecorder.h"
#include "window/RecordingCapsule.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

namespace {

QString editorText(const ShownDocumentWindow &shown)
{
    return shown.view->editor()->textView()->documentText();
}

// Generous: a decoder starts in seconds, slower on a loaded machine.
constexpr int speechLimitMs = 180000;

// Opens `note` from a file of its own, as a user opens one.
void openNote(ShownDocumentWindow &shown, const QString &note)
{
    const QString path = shown.dir.filePath(QStringLiteral("Note.md"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(note.toUtf8());
    file.close();
    shown.view = shown.delegate.openFile(path);
    ASSERT_TRUE(waitUntil([&] { return shown.view->editorCoordinator() && editorText(shown) == note; }));
}

// Says "go forward ten meters" into a live dictation started from the voice
// menu, and stops it with the capsule's Stop once the words are in.
void dictateGoForward(ShownDocumentWindow &shown, PrivateSoundServer &server)
{
    VoiceRecorder *recorder = shown.view->voiceRecorder();
    chooseVoiceItem(shown.view, QStringLiteral("Live Dictation"));
    ASSERT_TRUE(recorder->isRecording());
    ASSERT_TRUE(waitUntil([&] { return shown.view->recordingCapsule() != nullptr; }));
    ASSERT_TRUE(server.waitForListener());
    using namespace SpeechFixtures;
    server.feedPcm(silence(0.5) + goForward() + silence(1.5));
    ASSERT_TRUE(waitUntil([&] { return editorText(shown).contains(QStringLiteral("meters")); }, speechLimitMs));
    QTest::mouseClick(shown.view->recordingCapsule()->stopButton(), Qt::LeftButton);
    EXPECT_FALSE(recorder->isRecording());
}

} // namespace

TEST(SpeechWiringTest, RecordAndTranscribeInsertsTheNoteAndWhatWasSaid)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    OpenTestVault vault;
    ShownDocumentWindow shown;
    VoiceRecorder *recorder = shown.view->voiceRecorder();

    chooseVoiceItem(shown.view, QStringLiteral("Record & Transcribe"));
    ASSERT_TRUE(recorder->isRecording());
    ASSERT_TRUE(server.waitForListener());
    using namespace SpeechFixtures;
    server.feedPcm(silence(0.5) + goForward() + silence(1.0));
    ASSERT_TRUE(waitUntil([&] { return recorder->duration() >= 4.0; }, 60000));
    ASSERT_TRUE(waitUntil([&] { return shown.view->recordingCapsule() != nullptr; }));

    QTest::mouseClick(shown.view->recordingCapsule()->stopButton(), Qt::LeftButton);
    EXPECT_TRUE(recorder->isTranscribing());
    const QString relative = *recorder->lastRelativePath();
    const QString note = QStringLiteral("**") + QFileInfo(relative).completeBaseName() + QStringLiteral("**\n![[")
                         + relative + QStringLiteral("]]");
    ASSERT_TRUE(waitUntil([&] { return !recorder->isRecording(); }, speechLimitMs));
    EXPECT_TRUE(editorText(shown).contains(note + QStringLiteral("\n\n> go forward ten meters\n")))
        << editorText(shown).toStdString();
    EXPECT_FALSE(recorder->isTranscribing());
    EXPECT_TRUE(QFileInfo::exists(vault.dir.filePath(relative)));
}

TEST(SpeechWiringTest, LiveDictationTypesWhatIsSaid)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    ShownDocumentWindow shown;
    VoiceRecorder *recorder = shown.view->voiceRecorder();
    const QString before = editorText(shown);

    chooseVoiceItem(shown.view, QStringLiteral("Live Dictation"));
    ASSERT_TRUE(recorder->isRecording());
    ASSERT_TRUE(waitUntil([&] { return shown.view->recordingCapsule() != nullptr; }));
    EXPECT_EQ(recorder->statusText(), QStringLiteral("Preparing..."));
    // The microphone opens once the decoder has started.
    ASSERT_TRUE(server.waitForListener());
    using namespace SpeechFixtures;
    server.feedPcm(silence(0.5) + goForward() + silence(1.5));
    ASSERT_TRUE(waitUntil([&] { return editorText(shown) != before; }, speechLimitMs));
    EXPECT_EQ(recorder->statusText(), QStringLiteral("Dictating..."));

    QTest::mouseClick(shown.view->recordingCapsule()->stopButton(), Qt::LeftButton);
    EXPECT_FALSE(recorder->isRecording());
    // Dictated into an empty document: no space before the first word.
    ASSERT_TRUE(before.isEmpty());
    EXPECT_EQ(editorText(shown), QStringLiteral("go forward ten meters"));
}

// Dictation with the caret at the end of the last code line of a fenced
// block, put there with keys: the words start a paragraph of their own after
// the block, with no blank code lines added to it.
TEST(SpeechWiringTest, DictationAtTheEndOfACodeBlockGoesAfterIt)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    ShownDocumentWindow shown;
    const QString note = QStringLiteral("Steps:\n\n```sh\nmake all\n```\n\nDone.\n");
    ASSERT_NO_FATAL_FAILURE(openNote(shown, note));
    HighlightingTextView *text = shown.view->editor()->textView();
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
    for (int line = 0; line < 3; ++line)
        QTest::keyClick(text, Qt::Key_Down);
    QTest::keyClick(text, Qt::Key_End);
    ASSERT_EQ(text->textCursor().position(), note.indexOf(QStringLiteral("make all")) + 8);

    ASSERT_NO_FATAL_FAILURE(dictateGoForward(shown, server));
    EXPECT_EQ(editorText(shown),
              QStringLiteral("Steps:\n\n```sh\nmake all\n```\n\ngo forward ten meters\n\nDone.\n"));
}

// Dictation with the caret put by keys where typed words would not make a
// sentence of their own: on the empty line between two paragraphs the words
// form a paragraph of their own, and inside a comment among a line's words
// they go after the comment. One Ctrl+Z takes them out again.
TEST(SpeechWiringTest, DictationOnAnEmptyLineOrInsideACommentLeavesTheBlocksAroundIt)
{
    struct Case {
        const char *what;
        QString note;
        // Keys from the note's start that put the caret in place.
        QList<Qt::Key> keys;
        QString expected;
    };
    const Case cases[] = {
        {"the empty line between two paragraphs", QStringLiteral("First para.\n\nSecond para.\n"), {Qt::Key_Down},
         QStringLiteral("First para.\n\ngo forward ten meters\n\nSecond para.\n")},
        {"inside a comment among a line's words", QStringLiteral("Para with <!-- inline note --> comment.\n"),
         QList<Qt::Key>(22, Qt::Key_Right),
         QStringLiteral("Para with <!-- inline note --> go forward ten meters comment.\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PrivateSoundServer server;
        ASSERT_TRUE(server.start());
        ShownDocumentWindow shown;
        ASSERT_NO_FATAL_FAILURE(openNote(shown, c.note));
        HighlightingTextView *text = shown.view->editor()->textView();
        text->setFocus();
        QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
        for (const Qt::Key key : c.keys)
            QTest::keyClick(text, key);

        ASSERT_NO_FATAL_FAILURE(dictateGoForward(shown, server));
        EXPECT_EQ(editorText(shown), c.expected);

        text->setFocus();
        QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(editorText(shown), c.note);
    }
}
