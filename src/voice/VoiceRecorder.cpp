#include "voice/VoiceRecorder.h"

#include <cmath>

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

VoiceRecorder::~VoiceRecorder() = default;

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
    return false;
}

std::optional<QString> VoiceRecorder::stopRecording(bool transcribe)
{
    Q_UNUSED(transcribe);
    stopElapsedTimer();
    setIsRecording(false);
    return std::nullopt;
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
