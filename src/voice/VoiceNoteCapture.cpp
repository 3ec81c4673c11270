#include "voice/VoiceNoteCapture.h"

#include "platform/ThreadActivity.h"
#include "voice/FinishingThreadGuard.h"
#include "voice/RecordingHeadTrim.h"

#include <QAudioDevice>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QAudioInput>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>

#include <algorithm>
#include <filesystem>
#include <system_error>

VoiceNoteCapture::VoiceNoteCapture(QObject *parent)
    : QObject(parent)
{
}

VoiceNoteCapture::~VoiceNoteCapture()
{
    finish();
}

VoiceNoteCapture::Start VoiceNoteCapture::start(const QUrl &file)
{
    // The FFmpeg backend crashes when it records with no input device at all.
    if (QMediaDevices::audioInputs().isEmpty())
        return Start::noInput;
    // The recorder finishes its file on a thread that must not be deleted
    // while it runs; however this capture ends, the guard is there by then.
    FinishingThreadGuard::ensureInstalled();

    m_session = std::make_unique<QMediaCaptureSession>();
    // Qt 6.4's FFmpeg input learns the device's format on a thread of its
    // own, and the encoder that record() makes sizes its blocks from that
    // format: made first, it sizes them at zero, the input thread then spins
    // on the first audio forever (the duration stays at zero) and deleting
    // the input waits for it. The input reports nothing when it is ready, so
    // the recorder waits until the input's thread has handled all that was
    // posted to it and sleeps in its event loop. On a loaded machine that
    // thread may not run for a long while; the limit only guards against a
    // system that does not tell.
    const QSet<qint64> threadsBefore = ThreadActivity::threadIds();
    m_input = std::make_unique<QAudioInput>(QMediaDevices::defaultAudioInput());
    const QSet<qint64> inputThreads = ThreadActivity::threadIds() - threadsBefore;
    if (inputThreads.isEmpty() || !ThreadActivity::waitUntilIdle(inputThreads, inputSetUpLimitMs)) {
        QEventLoop settle;
        QTimer::singleShot(inputSettleMs, &settle, &QEventLoop::quit);
        settle.exec(QEventLoop::ExcludeUserInputEvents);
    }
    m_recorder = std::make_unique<QMediaRecorder>();
    m_session->setAudioInput(m_input.get());
    m_session->setRecorder(m_recorder.get());

    QMediaFormat format(QMediaFormat::Mpeg4Audio);
    format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
    m_recorder->setMediaFormat(format);
    m_recorder->setAudioSampleRate(44100);
    m_recorder->setAudioChannelCount(1);
    m_recorder->setQuality(QMediaRecorder::HighQuality);
    m_recorder->setEncodingMode(QMediaRecorder::ConstantQualityEncoding);
    // Qt 6.4's FFmpeg recorder opens the percent-encoded form of the path
    // (a space becomes "%20"), and vault and note names have spaces: record
    // under a plain name in the temporary folder, then move the file into
    // place once it is finished.
    m_target = file.toLocalFile();
    m_recording = QDir(QDir::tempPath())
                      .filePath(QStringLiteral("tallowpress-voice-%1.m4a")
                                    .arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    m_recorder->setOutputLocation(QUrl::fromLocalFile(m_recording));

    m_failed = false;
    m_clock.start();
    connect(m_recorder.get(), &QMediaRecorder::errorOccurred, this, [this] {
        m_failed = true;
        emit failed();
    });
    m_recorder->record();
    // A refused or broken device shows either as an error or as a recorder
    // that never reached the recording state.
    if (m_failed || m_recorder->recorderState() != QMediaRecorder::RecordingState) {
        m_recorder.reset();
        m_input.reset();
        m_session.reset();
        QFile::remove(m_recording);
        return Start::inputFailed;
    }
    return Start::recording;
}

void VoiceNoteCapture::finish()
{
    if (!m_recorder)
        return;
    disconnect(m_recorder.get(), nullptr, this, nullptr);
    const double ran = m_clock.elapsed() / 1000.0;
    m_recorder->stop();
    // The encoder writes the file's index on a thread of its own and reports
    // back through the event loop; moved or read before that, the file does
    // not play. It takes milliseconds; the limit only guards against a hang.
    if (m_recorder->recorderState() != QMediaRecorder::StoppedState) {
        QEventLoop loop;
        connect(m_recorder.get(), &QMediaRecorder::recorderStateChanged, &loop, [&loop](auto state) {
            if (state == QMediaRecorder::StoppedState)
                loop.quit();
        });
        QTimer::singleShot(finalizeLimitMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    m_recorder.reset();
    m_input.reset();
    m_session.reset();
    // Audio beyond the time the recording ran was not heard during it: a
    // virtual microphone's burst of what it held from before, or a source
    // faster than the clock. It is cut from the start, where it came; the
    // recording keeps what was heard last, as long as it ran. A file that
    // cannot be shortened stays whole.
    RecordingHeadTrim::keepLast(m_recording, ran + lengthAllowanceSeconds);
    // A file that cannot be read here is still kept, as recorded.
    m_finishedWithAudio = RecordingHeadTrim::length(m_recording) != 0;
    moveIntoPlace();
}

void VoiceNoteCapture::moveIntoPlace()
{
    if (!QFileInfo::exists(m_recording))
        return;
    // The target is the empty file that claimed the name; it is replaced.
    std::error_code error;
    std::filesystem::rename(m_recording.toStdString(), m_target.toStdString(), error);
    if (!error)
        return;
    // Another file system: copy, then drop the temporary file.
    QFile::remove(m_target);
    if (QFile::copy(m_recording, m_target))
        QFile::remove(m_recording);
}


double VoiceNoteCapture::recordingTime() const
{
    if (!m_recorder)
        return 0.0;
    // As the file will hold it: never more than the time recorded.
    return std::min(m_recorder->duration() / 1000.0, m_clock.elapsed() / 1000.0 + lengthAllowanceSeconds);
}
