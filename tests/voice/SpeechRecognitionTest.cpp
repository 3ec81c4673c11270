// Speech recognised for real, from recorded human speech packaged with the
// decoder: the recogniser, the transcription of a file and dictation fed
// through a device instead of the microphone, or through a private sound
// server (ctest runs each test in a process of its own, as the server must be
// chosen before Qt Multimedia first looks for one).
#include "PrivateSoundServer.h"
#include "SpeechFixtures.h"
#include "TestSupport.h"

#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "voice/FileTranscription.h"
#include "voice/SpeechRecognizer.h"
#include "voice/VoiceRecorder.h"
#include "voice/VoiceText.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

#include <gtest/gtest.h>

namespace {

const QString goForwardText = QStringLiteral("go forward ten meters");

// Generous: a decoder starts in a second or two, slower on a loaded machine.
constexpr int speechLimitMs = 120000;

QStringList heard(const QByteArray &pcm)
{
    SpeechRecognizer recognizer;
    EXPECT_TRUE(recognizer.isValid());
    QStringList finals;
    QObject::connect(&recognizer, &SpeechRecognizer::finalResult, [&](const QString &text) { finals << text; });
    recognizer.process(reinterpret_cast<const qint16 *>(pcm.constData()), pcm.size() / 2);
    recognizer.endUtterance();
    return finals;
}

TEST(SpeechRecognizer, HearsThePackagedSpeechExactly)
{
    EXPECT_EQ(heard(SpeechFixtures::goForward()), QStringList{goForwardText});
}

TEST(SpeechRecognizer, ASecondOfSilenceEndsAnUtterance)
{
    using namespace SpeechFixtures;
    EXPECT_EQ(heard(goForward() + silence(1.0) + goForward()), (QStringList{goForwardText, goForwardText}));
}

TEST(SpeechRecognizer, UnderstandsEnglishUSAndTheCLocaleOnly)
{
    const std::pair<const char *, bool> cases[] = {
        {"en_US", true}, {"C", true}, {"POSIX", true}, {"en_GB", false}, {"de_DE", false}, {"fr_CA", false},
    };
    for (const auto &[name, understood] : cases)
        EXPECT_EQ(SpeechRecognizer::understands(QLocale(QString::fromLatin1(name))), understood) << name;
}

struct TranscriptionCase
{
    const char *name;
    QByteArray contents;
    std::optional<QString> transcript; // none: it fails
    bool exists = true;
};

TEST(FileTranscription, TranscribesAFileOrSaysItCouldNot)
{
    QTemporaryDir dir;
    const TranscriptionCase cases[] = {
        {"speech.wav", SpeechFixtures::wav(SpeechFixtures::goForward() + SpeechFixtures::silence(0.5)), goForwardText},
        {"silence.wav", SpeechFixtures::wav(SpeechFixtures::silence(1.0)), QString()},
        {"not-audio.wav", QByteArray("plain text, not audio\n"), std::nullopt},
        {"empty.m4a", QByteArray(), std::nullopt},
        {"missing.m4a", QByteArray(), std::nullopt, false},
    };
    for (const TranscriptionCase &c : cases) {
        QFile file(dir.filePath(QString::fromLatin1(c.name)));
        if (c.exists) {
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.contents);
            file.close();
        }

        FileTranscription transcription;
        // The decoder never reports a file it cannot read: it stalls. Speech
        // decodes within milliseconds; a second without audio is plenty.
        if (!c.transcript)
            transcription.setStallLimit(1000);
        QSignalSpy transcribed(&transcription, &FileTranscription::transcribed);
        QSignalSpy failed(&transcription, &FileTranscription::failed);
        transcription.transcribeFile(QUrl::fromLocalFile(file.fileName()), QLocale(QLocale::English, QLocale::UnitedStates));
        ASSERT_TRUE(waitUntil([&] { return transcribed.count() + failed.count() > 0; }, speechLimitMs)) << c.name;
        if (c.transcript) {
            ASSERT_EQ(transcribed.count(), 1) << c.name;
            EXPECT_EQ(transcribed.at(0).at(0).toString(), *c.transcript) << c.name;
        } else {
            ASSERT_EQ(failed.count(), 1) << c.name;
            EXPECT_EQ(failed.at(0).at(0).toString(), FileTranscription::failedMessage);
        }
    }
}

// Segments and transcriptions this recorder posted.
struct VoicePosts
{
    QStringList segments;
    QStringList transcriptions;
    explicit VoicePosts(const VoiceRecorder &recorder)
    {
        QObject::connect(&NotificationCenter::defaultCenter(), &NotificationCenter::posted, &context,
                         [this, &recorder](const QString &name, const QVariant &object) {
                             const VoiceText voice = object.value<VoiceText>();
                             if (voice.recorder != &recorder)
                                 return;
                             if (name == Notifications::liveDictationSegment)
                                 segments << voice.text;
                             else if (name == Notifications::voiceTranscriptionComplete)
                                 transcriptions << voice.text;
                         });
    }
    QObject context;
};

DictationInput bufferOf(const QByteArray &pcm, std::atomic_bool *opened = nullptr)
{
    return [pcm, opened] {
        if (opened)
            *opened = true;
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(pcm);
        buffer->open(QIODevice::ReadOnly);
        return std::unique_ptr<QIODevice>(std::move(buffer));
    };
}

TEST(LiveDictation, SegmentsBeginWithASpaceAndTheStopReturnsTheRest)
{
    using namespace SpeechFixtures;
    VoiceRecorder recorder;
    VoicePosts posts(recorder);
    // An utterance its silence ends, then one still being heard at the stop.
    recorder.setDictationInput(bufferOf(goForward() + silence(1.0) + goForward()));
    recorder.setCurrentMode(VoiceRecordingMode::liveDictation);
    ASSERT_TRUE(recorder.startLiveDictation());
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_EQ(recorder.statusText(), QStringLiteral("Preparing..."));

    const QString both = goForwardText + QLatin1Char(' ') + goForwardText;
    ASSERT_TRUE(waitUntil([&] { return recorder.liveText() == both; }, speechLimitMs)) << recorder.liveText().toStdString();
    EXPECT_EQ(posts.segments, QStringList{QLatin1Char(' ') + goForwardText});
    EXPECT_EQ(recorder.statusText(), QStringLiteral("Dictating..."));

    EXPECT_EQ(recorder.stopLiveDictation(), QLatin1Char(' ') + goForwardText);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_TRUE(recorder.liveText().isEmpty());
    EXPECT_EQ(posts.segments.size(), 1); // a stop posts nothing
    EXPECT_TRUE(waitUntil([&] { return !recorder.hasSpeechWork(); }, speechLimitMs));
}

// PCM that says when it has all been read, so that every result of it has
// been sent by then.
class DrainedBuffer : public QBuffer
{
public:
    explicit DrainedBuffer(std::shared_ptr<std::atomic_bool> drained)
        : m_drained(std::move(drained))
    {
    }

protected:
    qint64 readData(char *data, qint64 size) override
    {
        const qint64 read = QBuffer::readData(data, size);
        if (read == 0)
            *m_drained = true;
        return read;
    }

private:
    std::shared_ptr<std::atomic_bool> m_drained;
};

TEST(LiveDictation, APauseHandsTheUtteranceOnAndTheRecogniserBeginsAnother)
{
    // A long sentence with no silence after it: only the pause rule ends it.
    const QByteArray sentence = SpeechFixtures::pcm(SpeechFixtures::bookSentenceFiles().value(0));
    ASSERT_FALSE(sentence.isEmpty());
    auto drained = std::make_shared<std::atomic_bool>(false);
    QDateTime now(QDate(2026, 3, 14), QTime(9, 0));

    VoiceRecorder recorder;
    VoicePosts posts(recorder);
    QSignalSpy handedOn(&recorder, &VoiceRecorder::utteranceHandedOn);
    recorder.setClock([&] { return now; });
    recorder.setDictationInput([sentence, drained] {
        auto buffer = std::make_unique<DrainedBuffer>(drained);
        buffer->setData(sentence);
        buffer->open(QIODevice::ReadOnly);
        return std::unique_ptr<QIODevice>(std::move(buffer));
    });
    ASSERT_TRUE(recorder.startLiveDictation());
    ASSERT_TRUE(waitUntil([&] { return drained->load(); }, speechLimitMs));
    QCoreApplication::processEvents(); // the results sent before
    const QString heard = recorder.liveText();
    ASSERT_GT(heard.size(), 30) << heard.toStdString();
    EXPECT_TRUE(posts.segments.isEmpty());

    // Quiet for a little less than the pause, then for the pause.
    now = now.addMSecs(2900);
    recorder.checkDictationPause();
    EXPECT_TRUE(posts.segments.isEmpty());
    now = now.addMSecs(100);
    recorder.checkDictationPause();
    EXPECT_EQ(posts.segments, QStringList{QLatin1Char(' ') + heard});
    ASSERT_EQ(handedOn.count(), 1);
    EXPECT_EQ(handedOn.at(0).at(0).toLongLong(), 1);

    // What was heard went as the segment: the stop has nothing left to return.
    EXPECT_EQ(recorder.liveText(), heard);
    EXPECT_TRUE(recorder.stopLiveDictation().isEmpty());
    EXPECT_EQ(posts.segments.size(), 1);
}

TEST(LiveDictation, AMicrophoneLostWhileDictatingKeepsWhatWasHeard)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.start());
    VoiceRecorder recorder;
    VoicePosts posts(recorder);
    QSignalSpy failed(&recorder, &VoiceRecorder::recordingFailed);
    ASSERT_TRUE(recorder.startLiveDictation());
    ASSERT_TRUE(server.waitForListener());
    server.feedPcm(SpeechFixtures::goForward()); // no silence after: still being heard
    ASSERT_TRUE(waitUntil([&] { return recorder.liveText() == goForwardText; }, speechLimitMs));

    server.kill();
    ASSERT_TRUE(waitUntil([&] { return !recorder.isRecording(); }, speechLimitMs));
    EXPECT_EQ(posts.segments, QStringList{QLatin1Char(' ') + goForwardText});
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), VoiceRecorder::microphoneFailedMessage);
    EXPECT_TRUE(recorder.liveText().isEmpty());
}

TEST(LiveDictation, AStopDuringTheSetUpNeverOpensTheInput)
{
    VoiceRecorder recorder;
    VoicePosts posts(recorder);
    std::atomic_bool opened = false;
    recorder.setDictationInput(bufferOf(SpeechFixtures::goForward(), &opened));
    ASSERT_TRUE(recorder.startLiveDictation());
    // The decoder takes a second or more to start; the stop comes first.
    EXPECT_TRUE(recorder.stopLiveDictation().isEmpty());
    EXPECT_FALSE(recorder.isRecording());
    ASSERT_TRUE(waitUntil([&] { return !recorder.hasSpeechWork(); }, speechLimitMs));
    EXPECT_FALSE(opened);
    EXPECT_TRUE(posts.segments.isEmpty());
    EXPECT_TRUE(recorder.liveText().isEmpty());
}

TEST(LiveDictation, AnotherLanguageIsRefusedWithItsReason)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    VoiceRecorder recorder;
    QSignalSpy failed(&recorder, &VoiceRecorder::recordingFailed);
    recorder.setDictationInput(bufferOf(SpeechFixtures::goForward()));
    EXPECT_FALSE(recorder.startLiveDictation());
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_FALSE(recorder.hasSpeechWork());

    // A transcription too.
    FileTranscription transcription;
    QSignalSpy transcriptionFailed(&transcription, &FileTranscription::failed);
    transcription.transcribeFile(QUrl::fromLocalFile(QStringLiteral("/nonexistent.m4a")), QLocale());
    EXPECT_TRUE(transcriptionFailed.wait(10000));
    QLocale::setDefault(before);

    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), SpeechRecognizer::languageMessage);
    ASSERT_EQ(transcriptionFailed.count(), 1);
    EXPECT_EQ(transcriptionFailed.at(0).at(0).toString(),
              QStringLiteral("Speech recognition here understands English (US) only."));
}

} // namespace
