/*
 * Checks the recorder's state, status text and change signals without capturing any sound. A
 * subclass makes the state setters public, so tests put the recorder into a state by hand and read
 * back the text, the duration and the signal counts. Other tests use a plain recorder to see what
 * starts and stops do when nothing is recording. The timer test needs a running event loop, which
 * QSignalSpy::wait provides while it waits.
 */
#include "voice/VoiceRecorder.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Drives the state the recording engines would report.
class DrivenRecorder : public VoiceRecorder
{
public:
    using VoiceRecorder::setDuration;
    using VoiceRecorder::setIsDictationReady;
    using VoiceRecorder::setIsRecording;
    using VoiceRecorder::setIsTranscribing;
    using VoiceRecorder::setLiveText;
    using VoiceRecorder::startElapsedTimer;
    using VoiceRecorder::stopElapsedTimer;
};

// One row of the table: the state to set and the exact text it must give. The text is read as
// Latin-1, so keep it to plain characters.
struct StatusCase
{
    VoiceRecordingMode mode;
    double duration;
    bool transcribing;
    bool dictationReady;
    const char *expected;
};

TEST(VoiceRecorder, StatusTextFollowsModeFlagsAndElapsedTime)
{
    // Seconds are cut, not rounded, so 59.99 still reads 0:59. Minutes never roll over into hours:
    // 3725 seconds are 62 times 60 plus 5, which reads 62:05.
    const StatusCase cases[] = {
        {VoiceRecordingMode::voiceNote, 0, false, false, "0:00"},
        {VoiceRecordingMode::voiceNote, 59.99, false, false, "0:59"},
        {VoiceRecordingMode::voiceNote, 60, false, false, "1:00"},
        {VoiceRecordingMode::voiceNote, 3725, false, false, "62:05"},
        // Transcribing only shows in the transcribing mode.
        {VoiceRecordingMode::voiceNote, 5, true, false, "0:05"},
        {VoiceRecordingMode::voiceNoteTranscribe, 5, false, false, "0:05"},
        {VoiceRecordingMode::voiceNoteTranscribe, 5, true, false, "Transcribing..."},
        // Dictation ignores the elapsed time.
        {VoiceRecordingMode::liveDictation, 125, false, false, "Preparing..."},
        {VoiceRecordingMode::liveDictation, 125, false, true, "Dictating..."},
        {VoiceRecordingMode::liveDictation, 0, true, true, "Dictating..."},
    };
    for (const StatusCase &c : cases) {
        // A fresh recorder for each row keeps flags of one row from leaking into the next.
        DrivenRecorder recorder;
        recorder.setCurrentMode(c.mode);
        recorder.setDuration(c.duration);
        recorder.setIsTranscribing(c.transcribing);
        recorder.setIsDictationReady(c.dictationReady);
        EXPECT_EQ(recorder.statusText(), QString::fromLatin1(c.expected))
            << toRaw(c.mode).toStdString() << " " << c.duration;
    }
}

TEST(VoiceRecorder, NotifiesOnlyOnChange)
{
    DrivenRecorder recorder;
    QSignalSpy recording(&recorder, &VoiceRecorder::isRecordingChanged);
    QSignalSpy transcribing(&recorder, &VoiceRecorder::isTranscribingChanged);
    QSignalSpy mode(&recorder, &VoiceRecorder::currentModeChanged);
    QSignalSpy status(&recorder, &VoiceRecorder::statusTextChanged);

    recorder.setCurrentMode(VoiceRecordingMode::voiceNote); // already the mode
    recorder.setIsRecording(false);
    recorder.setIsTranscribing(false);
    recorder.setDuration(0.4); // still reads 0:00
    EXPECT_EQ(recording.count(), 0);
    EXPECT_EQ(transcribing.count(), 0);
    EXPECT_EQ(mode.count(), 0);
    EXPECT_EQ(status.count(), 0);

    recorder.setIsRecording(true);
    recorder.setIsRecording(true);
    EXPECT_EQ(recording.count(), 1);
    // The text goes from 0:00 to 0:01. A count of one here also shows that switching the recording
    // on did not announce a new status text by itself.
    recorder.setDuration(1.0);
    EXPECT_EQ(status.count(), 1);
    recorder.setCurrentMode(VoiceRecordingMode::voiceNoteTranscribe);
    EXPECT_EQ(mode.count(), 1);
    EXPECT_EQ(status.count(), 1); // still the elapsed time
    recorder.setIsTranscribing(true);
    EXPECT_EQ(transcribing.count(), 1);
    EXPECT_EQ(status.count(), 2);
    // Read by name through Qt's property system; a renamed property would give an invalid value,
    // which converts to false.
    EXPECT_TRUE(recorder.property("isTranscribing").toBool());
}

TEST(VoiceRecorder, StartsRefuseAndChangeNothingWithoutAudioCapture)
{
    VoiceRecorder recorder;
    QSignalSpy recording(&recorder, &VoiceRecorder::isRecordingChanged);
    QSignalSpy status(&recorder, &VoiceRecorder::statusTextChanged);

    // The spies are already attached, so a start that set a flag and took it back would still be
    // counted below.
    EXPECT_FALSE(recorder.startRecording());
    EXPECT_FALSE(recorder.startLiveDictation());
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_FALSE(recorder.isTranscribing());
    EXPECT_EQ(recorder.statusText(), QStringLiteral("0:00"));
    EXPECT_EQ(recording.count(), 0);
    EXPECT_EQ(status.count(), 0);

    // A stop of an idle recorder hands nothing back and stays idle.
    EXPECT_EQ(recorder.stopRecording(true), std::nullopt);
    EXPECT_TRUE(recorder.stopLiveDictation().isEmpty());
    EXPECT_FALSE(recorder.isRecording());
}

TEST(VoiceRecorder, IdleRecorderKeepsItsLastMode)
{
    VoiceRecorder recorder;
    recorder.setCurrentMode(VoiceRecordingMode::liveDictation);
    // Stopping an idle recorder must not reset the mode. The ready flag was never set, hence the
    // text for dictation that is still preparing.
    recorder.stopLiveDictation();
    EXPECT_EQ(recorder.currentMode(), VoiceRecordingMode::liveDictation);
    EXPECT_EQ(recorder.statusText(), QStringLiteral("Preparing..."));
}

} // namespace

TEST(VoiceRecorder, ElapsedTimerFollowsTheRecordingOrCountsHalfSeconds)
{
    DrivenRecorder recorder;
    // A leftover value, so that the zero expected after the start proves a reset.
    recorder.setDuration(42);
    double noteTime = 7.25;
    // The timer takes the duration from this function at its ticks. The function refers to a local
    // variable, which must live as long as this timer runs.
    recorder.startElapsedTimer([&] { return noteTime; });
    EXPECT_EQ(recorder.duration(), 0); // each start begins at zero
    // Attached after the start, so the reset to zero is not among the signals it sees.
    QSignalSpy ticks(&recorder, &VoiceRecorder::durationChanged);
    ASSERT_TRUE(ticks.wait(5000));
    EXPECT_EQ(recorder.duration(), 7.25);
    EXPECT_EQ(recorder.statusText(), QStringLiteral("0:07"));

    // A stop ends the ticks and keeps the last value.
    recorder.stopRecording(false);
    ticks.clear();
    EXPECT_FALSE(ticks.wait(3 * VoiceRecorder::elapsedTickMs));
    EXPECT_EQ(recorder.duration(), 7.25);

    // Dictation counts half seconds.
    recorder.startElapsedTimer();
    // Each wait returns on a signal that comes after it began, so the reset made by the start does
    // not count. Two ticks take the duration from 0 to 0.5 and then to 1.0.
    ASSERT_TRUE(ticks.wait(5000));
    ASSERT_TRUE(ticks.wait(5000));
    EXPECT_EQ(recorder.duration(), 1.0);
    recorder.stopLiveDictation();
}
