// Voice notes recorded for real: each test that records starts a private sound
// server whose microphone hears what the test feeds it. ctest runs every test
// in a process of its own, as the server must be chosen before Qt Multimedia
// first looks for one.
#include "PrivateSoundServer.h"

#include "vault/VaultManager.h"
#include "voice/VoiceRecorder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QDateTime startTime(QDate(2026, 3, 14), QTime(9, 26, 53));
const QString firstName = QStringLiteral("Voice Note 2026-03-14 at 09.26.53");

template <typename Condition>
bool waitFor(Condition condition, int ms = 60000)
{
    const QDeadlineTimer deadline(ms);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

QStringList audioFiles(const QTemporaryDir &vault)
{
    return QDir(vault.filePath(QStringLiteral("audio"))).entryList(QDir::Files);
}

class VoiceNoteRecording : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(vault.isValid());
        recorder.setClock([] { return startTime; });
    }
    void TearDown() override { VaultManager::shared().closeVault(); }

    void openVault() { VaultManager::shared().openVault(QUrl::fromLocalFile(vault.path())); }
    bool recordedAtLeast(double seconds)
    {
        return waitFor([&] { return recorder.duration() >= seconds; });
    }
    // Stops the recording that began when `span` started: whether it gave a
    // note, the seconds it ran, and the seconds its file lasts, loud or not.
    struct Stopped {
        bool noted = false;
        double ran = 0;
        double length = -1;
        double loud = 0;
    };
    Stopped stopAndMeasure(const QElapsedTimer &span)
    {
        Stopped stopped;
        stopped.noted = recorder.stopRecording(false).has_value();
        stopped.ran = span.elapsed() / 1000.0;
        stopped.length = decodedAudioSeconds(recorder.outputURL().toLocalFile(), &stopped.loud);
        return stopped;
    }

    QTemporaryDir vault;
    VoiceRecorder recorder;
};

TEST_F(VoiceNoteRecording, WithoutAVaultNothingStartsAndNothingIsMade)
{
    QSignalSpy failed(&recorder, &VoiceRecorder::recordingFailed);
    EXPECT_FALSE(recorder.startRecording());
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.lastRelativePath(), std::nullopt);
    EXPECT_FALSE(QDir(vault.filePath(QStringLiteral("audio"))).exists());
    EXPECT_EQ(failed.count(), 0); // silent
}

TEST_F(VoiceNoteRecording, WithoutASoundServerTheUserIsToldAndNoFileStays)
{
    openVault();
    QSignalSpy failed(&recorder, &VoiceRecorder::recordingFailed);
    EXPECT_FALSE(recorder.startRecording());
    EXPECT_FALSE(recorder.isRecording());
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), VoiceRecorder::noMicrophoneMessage);
    EXPECT_TRUE(audioFiles(vault).isEmpty());
    EXPECT_EQ(recorder.stopRecording(false), std::nullopt);
}

TEST_F(VoiceNoteRecording, RecordsIntoTheVaultAndHandsTheNoteBackOnce)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    openVault();

    ASSERT_TRUE(recorder.startRecording());
    EXPECT_TRUE(recorder.isRecording());
    const QString relative = QStringLiteral("audio/") + firstName + QStringLiteral(".m4a");
    EXPECT_EQ(recorder.lastRelativePath(), relative);
    EXPECT_EQ(recorder.outputURL(), QUrl::fromLocalFile(vault.filePath(relative)));

    ASSERT_TRUE(server.waitForListener());
    server.feed(3.0);
    ASSERT_TRUE(recordedAtLeast(2.9));
    const std::optional<QString> note = recorder.stopRecording(false);
    EXPECT_EQ(note, QStringLiteral("**") + firstName + QStringLiteral("**\n![[") + relative + QStringLiteral("]]"));
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_NEAR(decodedAudioSeconds(vault.filePath(relative)), 3.0, 0.5);

    // A second stop hands nothing back again.
    EXPECT_EQ(recorder.stopRecording(false), std::nullopt);

    // A second start in the same second never writes over the first file,
    // and a recording that heard nothing leaves neither note nor file.
    QSignalSpy failed(&recorder, &VoiceRecorder::recordingFailed);
    ASSERT_TRUE(recorder.startRecording());
    EXPECT_EQ(recorder.lastRelativePath(), QStringLiteral("audio/") + firstName + QStringLiteral(" 2.m4a"));
    EXPECT_EQ(recorder.stopRecording(false), std::nullopt);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), VoiceRecorder::nothingRecordedMessage);
    EXPECT_EQ(audioFiles(vault), QStringList{firstName + QStringLiteral(".m4a")});
}

// A microphone fed by another program holds what it heard before the
// recording began (its pipe fills while nobody records). A note holds only
// what came while recording: its file is never longer than the time between
// the start and the stop, the first recording of a run as much as a later one.
TEST_F(VoiceNoteRecording, ANoteLastsNoLongerThanTheTimeRecorded)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    openVault();
    server.startLive();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first recording" : "second recording");
        ASSERT_TRUE(waitFor([&] { return server.queuedSeconds() >= 1.0; }));
        QElapsedTimer span;
        span.start();
        ASSERT_TRUE(recorder.startRecording());
        ASSERT_TRUE(recordedAtLeast(0.5));
        const Stopped stopped = stopAndMeasure(span);
        ASSERT_TRUE(stopped.noted);
        EXPECT_GT(stopped.length, 0.0);
        // The encoder fills its last block of samples out.
        EXPECT_LE(stopped.length, stopped.ran + 0.1);
    }
    server.stopFeeding();
}

QByteArray silence(double seconds)
{
    return QByteArray(int(seconds * PrivateSoundServer::sampleRate) * 2, '\0');
}

// Silence the pipe held from before the start comes first and at once; the
// note is cut to the time it ran from its start, so what the microphone heard
// while recording, which came last, is what it keeps.
TEST_F(VoiceNoteRecording, AudioHeldFromBeforeTheStartIsCutAndWhatWasHeardKept)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    openVault();
    server.feedPcm(silence(1.5));
    server.waitFed();
    ASSERT_TRUE(waitFor([&] { return server.queuedSeconds() >= 1.4; }));

    QElapsedTimer span;
    span.start();
    ASSERT_TRUE(recorder.startRecording());
    ASSERT_TRUE(server.waitForListener());
    server.feed(1.0);
    server.waitFed();
    ASSERT_TRUE(waitFor([&] { return server.queuedSeconds() == 0; }));
    ASSERT_TRUE(recordedAtLeast(0.9));
    const Stopped stopped = stopAndMeasure(span);
    ASSERT_TRUE(stopped.noted);
    EXPECT_LE(stopped.length, stopped.ran + 0.1);
    // Most of the tone: the last of it may still be on its way at the stop.
    EXPECT_GE(stopped.loud, 0.4);
}

// A source that hands over audio faster than the clock (a file poured into
// a virtual microphone) makes no note longer than the time it ran either,
// and the note keeps what came last.
TEST_F(VoiceNoteRecording, AudioFasterThanTheClockMakesNoLongerANote)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    openVault();

    QElapsedTimer span;
    span.start();
    ASSERT_TRUE(recorder.startRecording());
    ASSERT_TRUE(server.waitForListener());
    server.feedPcm(silence(4.0));
    server.waitFed();
    server.feedAtOnce(0.5);
    server.waitFed();
    ASSERT_TRUE(waitFor([&] { return server.queuedSeconds() == 0; }));
    // The recorder shows no more than the time it ran, either.
    EXPECT_LE(recorder.duration(), span.elapsed() / 1000.0 + 0.1);
    // The tone reaches the encoder, and the recording runs longer than it.
    const QDeadlineTimer settle(1000);
    waitFor([&] { return settle.hasExpired(); });
    const Stopped stopped = stopAndMeasure(span);
    ASSERT_TRUE(stopped.noted);
    EXPECT_GT(stopped.length, 0.0);
    EXPECT_LE(stopped.length, stopped.ran + 0.1);
    EXPECT_GE(stopped.loud, 0.2);
}

// A recording stopped within its first blocks of audio can end with a file
// that holds none of them (the encoder had not handed over a whole block):
// such a file does not play, so it is nothing recorded. Whatever the moment,
// the user gets a note whose file plays, or is told nothing was recorded.
TEST_F(VoiceNoteRecording, ARecordingStoppedInItsFirstBlocksPlaysOrIsNothingRecorded)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    openVault();
    for (int round = 0; round < 2; ++round) {
        for (const double fed : {0.08, 0.1, 0.15, 0.2, 0.3}) {
            SCOPED_TRACE(fed);
            QSignalSpy failed(&recorder, &VoiceRecorder::recordingFailed);
            ASSERT_TRUE(recorder.startRecording());
            const QString file = recorder.outputURL().toLocalFile();
            ASSERT_TRUE(server.waitForListener());
            server.feedAtOnce(fed);
            server.waitFed();
            waitFor([&] { return recorder.duration() > 0; }, 2000);
            if (recorder.stopRecording(false)) {
                EXPECT_GT(decodedAudioSeconds(file), 0.0);
            } else {
                ASSERT_EQ(failed.count(), 1);
                EXPECT_EQ(failed.at(0).at(0).toString(), VoiceRecorder::nothingRecordedMessage);
                EXPECT_FALSE(QFileInfo::exists(file));
            }
        }
    }
}

TEST_F(VoiceNoteRecording, ASoundServerThatDiesKeepsWhatCame)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    openVault();

    ASSERT_TRUE(recorder.startRecording());
    ASSERT_TRUE(server.waitForListener());
    server.feed(2.0);
    ASSERT_TRUE(recordedAtLeast(1.5));
    server.kill();
    const std::optional<QString> note = recorder.stopRecording(false);
    ASSERT_TRUE(note.has_value());
    EXPECT_GE(decodedAudioSeconds(recorder.outputURL().toLocalFile()), 1.4);
}

TEST_F(VoiceNoteRecording, ARecorderClosedWhileRecordingLeavesAPlayableFile)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    openVault();

    auto closing = std::make_unique<VoiceRecorder>();
    ASSERT_TRUE(closing->startRecording());
    const QString file = closing->outputURL().toLocalFile();
    ASSERT_TRUE(server.waitForListener());
    server.feed(2.0);
    ASSERT_TRUE(waitFor([&] { return closing->duration() >= 1.5; }));
    closing.reset();
    EXPECT_GE(decodedAudioSeconds(file), 1.4);
}

TEST_F(VoiceNoteRecording, StoppingAtAnyMomentEndsEveryThreadInOrderAndLeavesNoEmptyFile)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    openVault();

    // When each stop comes, as a user's hand might: before the input hears
    // anything, as audio starts to come, and later; each with and without
    // transcribing. The recorder finishes its file on threads of its own,
    // and the program must outlive their ends in whatever order they come.
    struct StopPoint {
        const char *what;
        bool waitForListener;
        double feedSeconds;
        double stopAfterSeconds; // of recorded audio; 0: at once
        bool afterFeedEnds = false;
    };
    const StopPoint points[] = {
        {"at once", false, 0, 0},
        {"once the input listens", true, 0, 0},
        {"as the first audio comes", true, 1.0, 0.01},
        {"after a quarter second", true, 1.0, 0.25},
        {"after half a second", true, 1.0, 0.5},
        {"after the audio ended", true, 0.6, 0.2, true},
    };
    QStringList kept;
    int rounds = 0;
    for (int round = 0; round < 2; ++round) {
        for (const StopPoint &point : points) {
            for (const bool transcribe : {false, true}) {
                SCOPED_TRACE(std::string(point.what) + (transcribe ? ", transcribed" : ""));
                ++rounds;
                QSignalSpy failed(&recorder, &VoiceRecorder::recordingFailed);
                ASSERT_TRUE(recorder.startRecording());
                const QString file = recorder.outputURL().toLocalFile();
                if (point.waitForListener)
                    ASSERT_TRUE(server.waitForListener());
                if (point.feedSeconds > 0)
                    server.feed(point.feedSeconds);
                if (point.stopAfterSeconds > 0)
                    ASSERT_TRUE(recordedAtLeast(point.stopAfterSeconds));
                if (point.afterFeedEnds)
                    server.waitFed();
                const std::optional<QString> note = recorder.stopRecording(transcribe);
                // A transcription posts the note later; either way the
                // recorder comes back to idle.
                ASSERT_TRUE(waitFor([&] { return !recorder.isRecording(); }));
                server.waitFed();
                // Whatever the recorder's threads still had to do is done.
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                const QFileInfo info(file);
                if (info.exists()) {
                    EXPECT_GT(info.size(), 0);
                    EXPECT_GT(decodedAudioSeconds(file), 0.0);
                    kept << info.fileName();
                    if (!transcribe)
                        EXPECT_TRUE(note.has_value());
                } else {
                    EXPECT_EQ(note, std::nullopt);
                    ASSERT_GE(failed.count(), 1);
                    EXPECT_EQ(failed.at(0).at(0).toString(), VoiceRecorder::nothingRecordedMessage);
                }
            }
        }
    }
    EXPECT_EQ(rounds, 24);
    QStringList files = audioFiles(vault);
    files.sort();
    kept.sort();
    EXPECT_EQ(files, kept);
    // The recordings that heard audio for a while are among those kept.
    EXPECT_GE(kept.size(), 12);
}

} // namespace
