// Voice notes as a user makes them: the editor pane bar's microphone menu,
// the capsule's Stop, and what the window says when the microphone fails.
#include "FileBytes.h"
#include "PrivateSoundServer.h"
#include "ShownDocumentWindow.h"
#include "VoiceMenu.h"

#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorView.h"
#include "voice/VoiceRecorder.h"
#include "window/NoticeViews.h"
#include "window/RecordingCapsule.h"
#include "window/WindowNotices.h"

#include <QDir>
#include <QPushButton>
#include <QTest>

TEST(VoiceNoteWiringTest, RecordFeedStopPutsTheNoteInTheEditorAndTheFileInTheVault)
{
    // Declared first, so it is destroyed last: the window goes, then the vault closes, then the
    // sound server ends.
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    OpenTestVault vault;
    ShownDocumentWindow shown;
    VoiceRecorder *recorder = shown.view->voiceRecorder();

    chooseVoiceItem(shown.view, QStringLiteral("Record Voice Note"));
    ASSERT_TRUE(recorder->isRecording());
    ASSERT_TRUE(waitUntil([&] { return shown.view->recordingCapsule() != nullptr; }));
    ASSERT_TRUE(server.waitForListener());
    server.feed(3.0);
    // A little less than the 3.0 seconds fed, so the wait does not hang on the last fragment of
    // sound.
    ASSERT_TRUE(waitUntil([&] { return recorder->duration() >= 2.9; }, 60000));

    QTest::mouseClick(shown.view->recordingCapsule()->stopButton(), Qt::LeftButton);
    EXPECT_FALSE(recorder->isRecording());
    const QString relative = *recorder->lastRelativePath();
    // Only the last suffix is cut and the folder is dropped; this name is the bold title above the
    // link.
    const QString name = QFileInfo(relative).completeBaseName();
    EXPECT_TRUE(relative.startsWith(QStringLiteral("audio/Voice Note "))) << relative.toStdString();
    EXPECT_TRUE(shown.view->editor()->textView()->documentText().contains(
        QStringLiteral("**") + name + QStringLiteral("**\n![[") + relative + QStringLiteral("]]")));
    // Passes from 2.5 to 3.5 seconds, which leaves room for what recording and encoding add or cut
    // at the ends.
    EXPECT_NEAR(decodedAudioSeconds(vault.dir.filePath(relative)), 3.0, 0.5);
}

TEST(VoiceNoteWiringTest, AMissingMicrophoneIsShownAtTheTop)
{
    // No microphone of the test's own: the process's sound server has no input.
    OpenTestVault vault;
    ShownDocumentWindow shown;

    chooseVoiceItem(shown.view, QStringLiteral("Record Voice Note"));
    // Asked without a wait: the recorder must have refused by the time the menu item's trigger
    // returns, while the banner may come later.
    EXPECT_FALSE(shown.view->voiceRecorder()->isRecording());
    ASSERT_TRUE(waitUntil([&] { return shown.view->notices()->vaultBanner() != nullptr; }));
    EXPECT_EQ(shown.view->notices()->vaultBanner()->message(), VoiceRecorder::noMicrophoneMessage);
    // A folder that does not exist lists as empty too, so this holds whether or not audio was
    // created; what counts is that no file is left.
    EXPECT_TRUE(QDir(vault.dir.filePath(QStringLiteral("audio"))).entryList(QDir::Files).isEmpty());
}

// Ctrl+Q while a voice note records: the recording ends as Stop ends it, the
// note goes in where the caret was, and the note's file is saved linking the
// recording kept in the vault.
TEST(VoiceNoteWiringTest, QuittingWhileRecordingSavesTheNoteLinkingItsRecording)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    OpenTestVault vault;
    const QString notePath = vault.dir.filePath(QStringLiteral("Garden.md"));
    ASSERT_TRUE(putFileBytes(notePath, "Garden\n"));
    QTemporaryDir settings;
    UserDefaults defaults{settings.filePath(QStringLiteral("s.ini"))};
    AppDelegate delegate{defaults};
    MainWindowView *view = delegate.openFile(notePath);
    ASSERT_TRUE(view);
    auto *window = qobject_cast<DocumentWindow *>(view->window());
    window->show();
    window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return view->editorCoordinator() && window->isActiveWindow(); }));
    // The end of "Garden\n" is position 7, on the empty second line; the text expected at the end
    // depends on this caret.
    view->editor()->textView()->moveCursor(QTextCursor::End);
    VoiceRecorder *recorder = view->voiceRecorder();

    chooseVoiceItem(view, QStringLiteral("Record Voice Note"));
    ASSERT_TRUE(recorder->isRecording());
    ASSERT_TRUE(server.waitForListener());
    server.feed(2.0);
    // Two seconds are fed but only one is waited for, so the quit comes while recording is still
    // on.
    ASSERT_TRUE(waitUntil([&] { return recorder->duration() >= 1.0; }, 60000));
    // Copied while the recorder exists, since quitting takes the window and its view away.
    const QString relative = *recorder->lastRelativePath();

    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    // The list empties only if the quit goes through; a window held open by a question would run
    // into the timeout.
    EXPECT_TRUE(waitUntil([&] { return delegate.windows().isEmpty(); }, 60000));
    const QString name = QFileInfo(relative).completeBaseName();
    // From the caret at 7, one more line break leaves a blank line after "Garden", then come the
    // title, the link and a closing line break. Reading the file, not the editor, shows that it
    // was saved.
    EXPECT_EQ(QString::fromUtf8(bytesOfFile(notePath)),
              QStringLiteral("Garden\n\n**") + name + QStringLiteral("**\n![[") + relative + QStringLiteral("]]\n"));
    EXPECT_GT(decodedAudioSeconds(vault.dir.filePath(relative)), 0.5);
}
