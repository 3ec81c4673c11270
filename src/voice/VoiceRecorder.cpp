/*
 * Runs two kinds of work behind one recording flag: a voice note captured to a file in the vault,
 * and live dictation heard by a worker. A note goes from a reserved file through the capture to
 * finishCapture, which decides whether the file stays, and then back to the caller or on to the
 * transcription. Dictation results pass through m_dictation, which decides what is still live text
 * and what is a finished segment. Either start refuses while a recording is shown or a capture
 * exists, so the elapsed timer and the flags have one user at a time.
 */
#include "voice/VoiceRecorder.h"

#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "vault/VaultManager.h"
#include "voice/SpeechJob.h"
#include "voice/SpeechRecognizer.h"
#include "voice/VoiceNoteCapture.h"
#include "voice/VoiceNoteFile.h"
#include "voice/VoiceText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMediaDevices>

#include <cmath>
#include <utility>

VoiceRecorder::VoiceRecorder(QObject *parent)
    : QObject(parent)
{
    m_elapsedTimer.setInterval(elapsedTickMs);
    connect(&m_elapsedTimer, &QTimer::timeout, this, [this] {
        // A voice note shows the time its capture reports, while a dictation has no such source
        // and counts ticks, so three ticks read as 1.5 seconds.
        setDuration(m_recordingTime ? m_recordingTime() : m_duration + elapsedTickMs / 1000.0);
    });
    m_pauseTimer.setInterval(pauseCheckMs);
    connect(&m_pauseTimer, &QTimer::timeout, this, &VoiceRecorder::checkDictationPause);
    connect(&m_transcription, &FileTranscription::transcribed, this,
            [this](const QString &transcript) { finishTranscription(transcript, {}); });
    connect(&m_transcription, &FileTranscription::failed, this,
            [this](const QString &message) { finishTranscription({}, message); });
}

void VoiceRecorder::startElapsedTimer(std::function<double()> recordingTime)
{
    // The source is replaced before the timer starts, so no tick of the new recording can read the
    // previous one's time.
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
    // The capture is finished first so its file is complete, or removed when it holds no audio.
    // The result is ignored because nobody is left to take the note.
    finishCapture();
    m_transcription.cancel();
    releaseDictation();
}

QDateTime VoiceRecorder::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void VoiceRecorder::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

// The mode only chooses the wording of the status text; starting and stopping do not consult it.
// The old text is taken before the change so the two can be compared.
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
    // Minutes are not folded into hours: 75.9 seconds gives 1:15 and 3725 seconds gives 62:05.
    return QString::asprintf("%lld:%02lld", seconds / 60, seconds % 60);
}

bool VoiceRecorder::startRecording()
{
    // One recording at a time: a second capture would orphan the first.
    if (m_capture || m_isRecording)
        return false;
    const QUrl vault = VaultManager::shared().vaultURL();
    if (vault.isEmpty())
        return false;
    const QString folder = QDir(vault.toLocalFile()).filePath(QStringLiteral("audio"));
    QDir().mkpath(folder); // a failure shows as the file's below
    // The reservation already creates the file, so a start that fails after this point has to
    // remove it again or an empty recording stays in the vault.
    const std::optional<QString> path = VoiceNoteFile::reserve(folder, VoiceNoteFile::baseName(now()));
    if (!path)
        return false;

    auto capture = std::make_unique<VoiceNoteCapture>();
    const VoiceNoteCapture::Start started = capture->start(QUrl::fromLocalFile(*path));
    if (started != VoiceNoteCapture::Start::recording) {
        // The capture is destroyed before its file is removed, so it no longer exists when the
        // path goes away.
        capture.reset();
        QFile::remove(*path);
        emit recordingFailed(started == VoiceNoteCapture::Start::noInput ? noMicrophoneMessage
                                                                        : microphoneFailedMessage);
        return false;
    }
    // A device that fails before any audio came was never really open.
    connect(capture.get(), &VoiceNoteCapture::failed, this, [this] {
        // A failure after some audio was recorded is not reported here: the capture stays in place
        // until a stop, which keeps what the file holds.
        if (m_capture && m_capture->recordingTime() <= 0)
            emit recordingFailed(microphoneFailedMessage);
    });
    m_capture = std::move(capture);

    m_outputURL = QUrl::fromLocalFile(*path);
    m_lastRelativePath = QStringLiteral("audio/") + QFileInfo(m_outputURL.toLocalFile()).fileName();
    // Set only once the capture runs, so a failed start leaves no note for a later stop to hand
    // back.
    m_noteOwed = true;
    setIsRecording(true);
    startElapsedTimer([this] { return m_capture ? m_capture->recordingTime() : 0.0; });
    return true;
}

// A file is kept only when three things agree: time was recorded, the capture ended with audio,
// and the file is not empty. Without a capture it returns false and touches no file, so a repeated
// stop cannot delete an earlier recording.
bool VoiceRecorder::finishCapture()
{
    if (!m_capture)
        return false;
    // Read before the capture is finished and destroyed, while the running recording can still
    // report its time.
    const double recorded = m_capture->recordingTime();
    m_capture->finish();
    const bool audio = m_capture->finishedWithAudio();
    m_capture.reset();
    const QString file = m_outputURL.toLocalFile();
    if (recorded > 0 && audio && QFileInfo(file).size() > 0)
        return true;
    QFile::remove(file);
    return false;
}

std::optional<QString> VoiceRecorder::stopRecording(bool transcribe)
{
    // The capture ends before the scan below, so the vault sees the finished file or none at all.
    const bool kept = finishCapture();
    stopElapsedTimer();
    // The vault learns of the new file (or of its removal) in the background.
    VaultManager::shared().scan();

    // Only the first stop of a recording hands its note back; a stop while
    // transcribing leaves the transcription to finish.
    if (m_isTranscribing)
        return std::nullopt;
    // Taking the flag and clearing it in one step makes a second stop find false and return
    // nothing, even though the path of the last recording is still set.
    const bool owed = std::exchange(m_noteOwed, false);
    if (!owed || !m_lastRelativePath || !kept) {
        setIsRecording(false);
        // The message is for a recording that was really started; a stop with nothing under way
        // stays silent.
        if (owed && m_lastRelativePath)
            emit recordingFailed(nothingRecordedMessage);
        return std::nullopt;
    }
    const QString note = VoiceNoteFile::noteText(*m_lastRelativePath);
    if (!transcribe) {
        setIsRecording(false);
        return note;
    }
    // The file is complete: the capture has finished writing it. Recording
    // goes on being shown until the note with its transcript is posted.
    m_transcribedNote = note;
    // Set before the request so that whichever way the transcription ends, finishTranscription
    // finds the flag up and clears it.
    setIsTranscribing(true);
    m_transcription.transcribeFile(m_outputURL, QLocale());
    return std::nullopt;
}

std::optional<QString> VoiceRecorder::stopRecordingWithoutTranscript()
{
    if (!m_isTranscribing)
        return stopRecording(false);
    // Cancelled before the note is handed back, since a transcription that still completed would
    // post the same note a second time.
    m_transcription.cancel();
    setIsTranscribing(false);
    setIsRecording(false);
    return std::exchange(m_transcribedNote, QString());
}

// Both outcomes of a transcription end here, with the unused argument empty. The flags drop before
// the post, so whoever receives the note already sees an idle recorder. An empty transcript adds
// no quote, and the note goes out alone.
void VoiceRecorder::finishTranscription(const QString &transcript, const QString &failure)
{
    setIsTranscribing(false);
    setIsRecording(false);
    QString text = m_transcribedNote;
    if (!transcript.isEmpty())
        text += QStringLiteral("\n\n> ") + transcript + QLatin1Char('\n');
    NotificationCenter::defaultCenter().post(Notifications::voiceTranscriptionComplete,
                                             QVariant::fromValue(VoiceText{text, this}));
    if (!failure.isEmpty())
        emit recordingFailed(failure);
}

bool VoiceRecorder::startLiveDictation()
{
    if (m_isRecording || m_capture)
        return false;
    // All checks come before any state changes, so a refused start leaves the recorder idle with
    // nothing to undo.
    if (!SpeechRecognizer::understands(QLocale())) {
        emit recordingFailed(SpeechRecognizer::languageMessage);
        return false;
    }
    QAudioDevice microphone;
    // With a replacement input the device list is not consulted and the worker gets a
    // default-constructed device, so dictation can start on a machine without a microphone.
    if (!m_dictationInput) {
        // Asked here, on the main thread, where the device list lives.
        if (QMediaDevices::audioInputs().isEmpty()) {
            emit recordingFailed(noMicrophoneMessage);
            return false;
        }
        microphone = QMediaDevices::defaultAudioInput();
    }

    setIsRecording(true);
    m_dictation.reset(now());
    setLiveText(QString());
    setIsDictationReady(false);
    startElapsedTimer();

    auto *worker = new DictationListener(microphone, m_dictationInput);
    // Whatever a stopped dictation's worker still delivers is not this one's.
    const quint64 serial = ++m_dictationSerial;
    auto current = [this, serial] { return serial == m_dictationSerial && m_isRecording; };
    connect(worker, &DictationListener::partialResult, this, [this, current](qint64 generation, const QString &text) {
        if (current())
            acceptDictationResult(false, generation, text);
    });
    connect(worker, &DictationListener::finalResult, this, [this, current](qint64 generation, const QString &text) {
        if (current())
            acceptDictationResult(true, generation, text);
    });
    connect(worker, &DictationListener::listening, this, [this, current] {
        // The pause check begins when the worker listens, not at the start, so the time spent
        // setting up is not checked for pauses.
        if (current())
            m_pauseTimer.start();
    });
    connect(worker, &DictationListener::decoderFailed, this, [this, current] {
        if (current())
            dictationStartFailed();
    });
    connect(worker, &DictationListener::microphoneFailed, this, [this, current] {
        if (!current())
            return;
        // A microphone lost while dictating keeps what was heard so far.
        postSegment(m_dictation.stop());
        dictationStartFailed();
        setLiveText(QString());
        emit recordingFailed(microphoneFailedMessage);
    });
    connect(this, &VoiceRecorder::utteranceHandedOn, worker, &DictationListener::restartUtterance);
    m_dictationJob = std::make_unique<SpeechJob>(worker);
    return true;
}

// A final result refreshes the live text even when it yields no segment, but readiness then stays
// as it was. A partial one changes nothing unless m_dictation accepts it for its generation.
void VoiceRecorder::acceptDictationResult(bool final, qint64 generation, const QString &text)
{
    if (final) {
        const std::optional<QString> segment = m_dictation.final(generation, text, now());
        setLiveText(m_dictation.liveText());
        if (segment) {
            setIsDictationReady(true);
            postSegment(segment);
        }
    } else if (m_dictation.partial(generation, text, now())) {
        setLiveText(m_dictation.liveText());
        setIsDictationReady(true);
    }
}

void VoiceRecorder::checkDictationPause()
{
    if (!m_isRecording || !m_dictationJob)
        return;
    // A changed generation is the sign that the utterance was handed on. The segment alone would
    // not tell, as it may be empty while the worker still has to move to the new number.
    const qint64 before = m_dictation.generation();
    const std::optional<QString> segment = m_dictation.checkPause(now());
    if (m_dictation.generation() == before)
        return;
    setLiveText(m_dictation.liveText());
    postSegment(segment);
    emit utteranceHandedOn(m_dictation.generation());
}

void VoiceRecorder::postSegment(const std::optional<QString> &segment)
{
    if (segment)
        NotificationCenter::defaultCenter().post(Notifications::liveDictationSegment,
                                                 QVariant::fromValue(VoiceText{*segment, this}));
}

void VoiceRecorder::dictationStartFailed()
{
    setIsRecording(false);
    setIsDictationReady(false);
    stopElapsedTimer();
    m_pauseTimer.stop();
    releaseDictation();
}

void VoiceRecorder::releaseDictation()
{
    // Raised even when no job exists, so results already on their way are ignored from here on.
    ++m_dictationSerial;
    if (!m_dictationJob)
        return;
    // The worker's thread ends by itself once it has seen the stop (a decoder
    // still starting finishes first); its handle goes when it has.
    SpeechJob *job = m_dictationJob.release();
    job->cancel();
    // Ownership passes from the unique pointer to the recorder as parent. hasSpeechWork finds the
    // stopped job among the children, and it is deleted with the recorder at the latest.
    job->setParent(this);
    connect(job, &SpeechJob::ended, job, &QObject::deleteLater);
    // Covers a job that ended before the connection above was made and would never signal again.
    // Asking twice for deletion is harmless.
    if (!job->isRunning())
        job->deleteLater();
}

bool VoiceRecorder::hasSpeechWork() const
{
    return m_dictationJob || !findChildren<SpeechJob *>(Qt::FindDirectChildrenOnly).isEmpty();
}

void VoiceRecorder::setDictationInput(DictationInput input)
{
    m_dictationInput = std::move(input);
}

QString VoiceRecorder::stopLiveDictation()
{
    // The remaining words are taken before the worker is released and the live text cleared; the
    // caller gets them as the result instead of a posted segment.
    const std::optional<QString> remainder = m_dictation.stop();
    setIsRecording(false);
    setIsDictationReady(false);
    m_pauseTimer.stop();
    releaseDictation();
    stopElapsedTimer();
    setLiveText(QString());
    return remainder.value_or(QString());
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
    // The status text does not depend on this flag, so it needs no comparison here.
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
    // Ticks come twice a second but the text changes once: going from 0.5 to 1.0 turns 0:00 into
    // 0:01, while 1.0 to 1.5 notifies only the duration.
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
