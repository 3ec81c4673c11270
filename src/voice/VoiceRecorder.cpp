#include "voice/VoiceRecorder.h"

#include "vault/VaultManager.h"
#include "voice/VoiceNoteCapture.h"
#include "voice/VoiceNoteFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <utility>

VoiceRecorder::VoiceRecorder(QObject *parent)
    : QObject(parent)
{
    m_elapsedTimer.setInterval(elapsedTickMs);
    connect(&m_elapsedTimer, &QTimer::timeout, this, [this] {
        setDuration(m_recordingTime ? m_recordingTime() : m_duration + elapsedTickMs / 1000.0);
    });
}

void VoiceRecorder::startElapsedTimer(std::function<double()> recordingTime)
{
    m_recordingTime = std::move(recordingTime);
    setDuration(0);
    m_elapsedTimer.start();
}

void VoiceRecorder::stopElapsedTimer()
{
    m_elapsedTimer.stop();
    m_recordingTime = nullptr;
}

VoiceRecorder::~VoiceRecorder()
{
    finishCapture();
}

void VoiceRecorder::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

void VoiceRecorder::setCurrentMode(VoiceRecordingMode mode)
{
    if (m_currentMode == mode)
        return;
    const QString before = statusText();
    m_currentMode = mode;
    emit currentModeChanged(mode);
    notifyStatusTextIfChanged(before);
}

QString VoiceRecorder::statusText() const
{
    if (m_currentMode == VoiceRecordingMode::liveDictation)
        return m_isDictationReady ? QStringLiteral("Dictating...") : QStringLiteral("Preparing...");
    if (m_currentMode == VoiceRecordingMode::voiceNoteTranscribe && m_isTranscribing)
        return QStringLiteral("Transcribing...");
    // Truncation toward zero; a negative or non-finite duration never comes
    // from the timer, but reads as 0:00 rather than a garbage count.
    const long long seconds = std::isfinite(m_duration) && m_duration > 0 ? static_cast<long long>(m_duration) : 0;
    return QString::asprintf("%lld:%02lld", seconds / 60, seconds % 60);
}

bool VoiceRecorder::startRecording()
{
    // One recording at a time: a second capture would orphan the first.
    if (m_capture)
        return false;
    const QUrl vault = VaultManager::shared().vaultURL();
    if (vault.isEmpty())
        return false;
    const QString folder = QDir(vault.toLocalFile()).filePath(QStringLiteral("audio"));
    QDir().mkpath(folder); // a failure shows as the file's below
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    const std::optional<QString> path = VoiceNoteFile::reserve(folder, VoiceNoteFile::baseName(now));
    if (!path)
        return false;

    auto capture = std::make_unique<VoiceNoteCapture>();
    const VoiceNoteCapture::Start started = capture->start(QUrl::fromLocalFile(*path));
    if (started != VoiceNoteCapture::Start::recording) {
        capture.reset();
        QFile::remove(*path);
        emit recordingFailed(started == VoiceNoteCapture::Start::noInput ? noMicrophoneMessage
                                                                        : microphoneFailedMessage);
        return false;
    }
    // A device that fails before any audio came was never really open.
    connect(capture.get(), &VoiceNoteCapture::failed, this, [this] {
        if (m_capture && m_capture->recordingTime() <= 0)
            emit recordingFailed(microphoneFailedMessage);
    });
    m_capture = std::move(capture);

    m_outputURL = QUrl::fromLocalFile(*path);
    m_lastRelativePath = QStringLiteral("audio/") + QFileInfo(m_outputURL.toLocalFile()).fileName();
    m_noteOwed = true;
    setIsRecording(true);
    startElapsedTimer([this] { return m_capture ? m_capture->recordingTime() : 0.0; });
    return true;
}

bool VoiceRecorder::finishCapture()
{
    if (!m_capture)
        return false;
    const double recorded = m_capture->recordingTime();
    m_capture->finish();
    m_capture.reset();
    const QString file = m_outputURL.toLocalFile();
    if (recorded > 0 && QFileInfo(file).size() > 0)
        return true;
    QFile::remove(file);
    return false;
}

std::optional<QString> VoiceRecorder::stopRecording(bool transcribe)
{
    // Transcription is not available yet: a note meant for it is handed back
    // as a plain note rather than lost.
    Q_UNUSED(transcribe);
    const bool kept = finishCapture();
    stopElapsedTimer();
    // The vault learns of the new file (or of its removal) in the background.
    VaultManager::shared().scan();

    // Only the first stop of a recording hands its note back; a stop while
    // transcribing leaves the transcription to finish.
    if (m_isTranscribing)
        return std::nullopt;
    const bool owed = std::exchange(m_noteOwed, false);
    setIsRecording(false);
    if (!owed || !m_lastRelativePath)
        return std::nullopt;
    if (!kept) {
        emit recordingFailed(nothingRecordedMessage);
        return std::nullopt;
    }
    return VoiceNoteFile::noteText(*m_lastRelativePath);
}

bool VoiceRecorder::startLiveDictation()
{
    return false;
}

QString VoiceRecorder::stopLiveDictation()
{
    stopElapsedTimer();
    setIsRecording(false);
    return {};
}

QString VoiceRecorder::stopLegacyDictation()
{
    return stopLiveDictation();
}

// Each setter below notifies its own property and, when the indicator's line
// reads differently afterwards, the status text.

void VoiceRecorder::notifyStatusTextIfChanged(const QString &before)
{
    if (statusText() != before)
        emit statusTextChanged();
}

void VoiceRecorder::setIsRecording(bool recording)
{
    if (m_isRecording == recording)
        return;
    m_isRecording = recording;
    emit isRecordingChanged(recording);
}

void VoiceRecorder::setIsTranscribing(bool transcribing)
{
    if (m_isTranscribing == transcribing)
        return;
    const QString before = statusText();
    m_isTranscribing = transcribing;
    emit isTranscribingChanged(transcribing);
    notifyStatusTextIfChanged(before);
}

void VoiceRecorder::setDuration(double seconds)
{
    if (m_duration == seconds)
        return;
    const QString before = statusText();
    m_duration = seconds;
    emit durationChanged(seconds);
    notifyStatusTextIfChanged(before);
}

void VoiceRecorder::setLiveText(const QString &text)
{
    if (m_liveText == text)
        return;
    m_liveText = text;
    emit liveTextChanged(text);
}

void VoiceRecorder::setIsDictationReady(bool ready)
{
    if (m_isDictationReady == ready)
        return;
    const QString before = statusText();
    m_isDictationReady = ready;
    emit isDictationReadyChanged(ready);
    notifyStatusTextIfChanged(before);
}
