// Voice notes as a user makes them: the editor pane bar's microphone menu,
// the capsule's Stop, and what the window says when the microphone fails.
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
    ASSERT_TRUE(waitUntil([&] { return recorder->duration() >= 2.9; }, 60000));

    QTest::mouseClick(shown.view->recordingCapsule()->stopButton(), Qt::LeftButton);
    EXPECT_FALSE(recorder->isRecording());
    const QString relative = *recorder->lastRelativePath();
    const QString name = QFileInfo(relative).completeBaseName();
    EXPECT_TRUE(relative.startsWith(QStringLiteral("audio/Voice Note "))) << relative.toStdString();
    EXPECT_TRUE(shown.view->editor()->textView()->documentText().contains(
        QStringLiteral("**") + name + QStringLiteral("**\n![[") + relative + QStringLiteral("]]")));
    EXPECT_NEAR(decodedAudioSeconds(vault.dir.filePath(relative)), 3.0, 0.5);
}

TEST(VoiceNoteWiringTest, AMissingMicrophoneIsShownAtTheTop)
{
    // No microphone of the test's own: the process's sound server has no input.
    OpenTestVault vault;
    ShownDocumentWindow shown;

    chooseVoiceItem(shown.view, QStringLiteral("Record Voice Note"));
    EXPECT_FALSE(shown.view->voiceRecorder()->isRecording());
    ASSERT_TRUE(waitUntil([&] { return shown.view->notices()->vaultBanner() != nullptr; }));
    EXPECT_EQ(shown.view->notices()->vaultBanner()->message(), VoiceRecorder::noMicrophoneMessage);
    EXPECT_TRUE(QDir(vault.dir.filePath(QStringLiteral("audio"))).entryList(QDir::Files).isEmpty());
}
