#pragma once

#include "voice/DictationListener.h"
#include "voice/DictationTranscript.h"
#include "voice/FileTranscription.h"
#include "voice/VoiceRecordingMode.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class SpeechJob;
class VoiceNoteCapture;

// One per document window: the observable state behind the window's record
// commands and its recording indicator, and the start/stop operations of the
// three recording modes. The recorder never touches the editor: a stop hands
// finished text back to the window as its result.
//
// A voice note records the microphone into the open vault's "audio" folder;
// in the transcribing mode the note and its transcript are posted as
// "com.vesk.voiceTranscriptionComplete" once the recording has been heard.
// Live dictation posts each finished piece of speech as
// "com.vesk.liveDictationSegment". Both objects are a VoiceText tagged with
// this recorder. Speech is recognised on worker threads; the recorder and
// its signals stay on the main thread.
class VoiceRecorder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(bool isTranscribing READ isTranscribing NOTIFY isTranscribingChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(QString liveText READ liveText NOTIFY liveTextChanged)
    Q_PROPERTY(bool isDictationReady READ isDictationReady NOTIFY isDictationReadyChanged)
    Q_PROPERTY(VoiceRecordingMode currentMode READ currentMode WRITE setCurrentMode NOTIFY currentModeChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)

public:
    explicit VoiceRecorder(QObject *parent = nullptr);
    // A voice note still recording is stopped and its file finished, so it
    // stays playable; its note is not handed anywhere. A transcription or a
    // dictation is cancelled.
    ~VoiceRecorder() override;

    // What the window shows when the microphone lets a voice note down.
    static inline const QString noMicrophoneMessage =
        QStringLiteral("No microphone found. Connect one or check the sound settings.");
    static inline const QString microphoneFailedMessage =
        QStringLiteral("The microphone could not be opened. Check that tallowPress may use it in the sound settings.");
    static inline const QString nothingRecordedMessage = QStringLiteral("Nothing was recorded.");

    bool isRecording() const { return m_isRecording; }
    bool isTranscribing() const { return m_isTranscribing; }
    double duration() const { return m_duration; }
    QString liveText() const { return m_liveText; }
    bool isDictationReady() const { return m_isDictationReady; }

    VoiceRecordingMode currentMode() const { return m_currentMode; }
    void setCurrentMode(VoiceRecordingMode mode);

    // The indicator's line: "Preparing..." / "Dictating..." while dictating,
    // "Transcribing..." while a note is transcribed, else the elapsed time as
    // minutes:seconds (truncated, minutes unbounded).
    QString statusText() const;

    // True when a voice note is recording: false without an open vault
    // (silently), while another recording runs, or when the microphone cannot
    // record (recordingFailed).
    bool startRecording();
    // The note text embedding the recording, handed back once per recording:
    // nothing for a second stop, a stop while transcribing, or a recording
    // that caught no audio (its file is removed and recordingFailed says so).
    // With `transcribe` the note is not returned but posted with its
    // transcript; a transcription that fails posts the note alone and says so
    // through recordingFailed.
    std::optional<QString> stopRecording(bool transcribe);
    // Its window or the program ends with a voice note under way: a
    // recording stops as stopRecording(false) stops it, and a transcription
    // still running is given up; either way the note is handed back, without
    // a transcript, so that its document keeps the link to the recording.
    std::optional<QString> stopRecordingWithoutTranscript();
    // File of the last voice note started, and its path below the vault
    // ("audio/..."); a stop keeps both.
    QUrl outputURL() const { return m_outputURL; }
    std::optional<QString> lastRelativePath() const { return m_lastRelativePath; }
    // The time a voice note's file is named after (tests fix it).
    void setClock(std::function<QDateTime()> clock);
    // Starts a dictation; the decoder and the microphone come up on a worker
    // thread, and until the first words are heard the status reads
    // "Preparing...". False, with the reason through recordingFailed, when
    // the locale is not English (US) or no microphone is there; false
    // silently while another recording runs.
    bool startLiveDictation();
    // Ends the dictation: one space and the words not handed on yet, or
    // nothing. No segment is posted by a stop.
    QString stopLiveDictation();
    // One engine serves both entry points: the same stop.
    QString stopLegacyDictation() { return stopLiveDictation(); }
    // The pause rule, run every 2 s while dictating: an utterance of more
    // than 30 characters without a new result for 3 s, or of 301 characters,
    // is handed on as a segment.
    void checkDictationPause();
    // Where dictation hears from instead of the microphone (tests).
    void setDictationInput(DictationInput input);
    // True until the worker threads of stopped dictations have ended.
    bool hasSpeechWork() const;

signals:
    void isRecordingChanged(bool isRecording);
    void isTranscribingChanged(bool isTranscribing);
    void durationChanged(double duration);
    void liveTextChanged(const QString &liveText);
    void isDictationReadyChanged(bool isDictationReady);
    void currentModeChanged(VoiceRecordingMode mode);
    void statusTextChanged();
    // The microphone, the language or a transcription let the user down;
    // `message` is for the user.
    void recordingFailed(const QString &message);
    // The pause rule handed the utterance being heard on; the recogniser
    // numbers the next one `generation`.
    void utteranceHandedOn(qint64 generation);

public:
    // Period of the elapsed-time timer.
    static constexpr int elapsedTickMs = 500;
    // Period of the dictation's pause check.
    static constexpr int pauseCheckMs = 2000;

protected:
    // The elapsed-time timer of a start: every 0.5 s `duration` becomes the
    // recording's own time (a voice note), or grows by 0.5 s when no such
    // time is given (a dictation). Each start resets `duration` to 0; each
    // stop ends the timer.
    void startElapsedTimer(std::function<double()> recordingTime = {});
    void stopElapsedTimer();

    // The recording engines report their state through these; each notifies
    // only on a change.
    void setIsRecording(bool recording);
    void setIsTranscribing(bool transcribing);
    void setDuration(double seconds);
    void setLiveText(const QString &text);
    void setIsDictationReady(bool ready);

private:
    void notifyStatusTextIfChanged(const QString &before);
    QDateTime now() const;
    void finishTranscription(const QString &transcript, const QString &failure);
    void acceptDictationResult(bool final, qint64 generation, const QString &text);
    void postSegment(const std::optional<QString> &segment);
    // A dictation whose set-up failed: idle again, the worker released.
    void dictationStartFailed();
    void releaseDictation();
    // Stops the running capture and removes its file when it caught no
    // audio; true when a file with audio is left.
    bool finishCapture();

    std::unique_ptr<VoiceNoteCapture> m_capture;
    std::function<QDateTime()> m_clock;
    QUrl m_outputURL;
    std::optional<QString> m_lastRelativePath;
    // The running recording's note has not been handed back yet.
    bool m_noteOwed = false;

    QTimer m_elapsedTimer;
    std::function<double()> m_recordingTime;
    bool m_isRecording = false;
    bool m_isTranscribing = false;
    double m_duration = 0;
    QString m_liveText;
    bool m_isDictationReady = false;
    VoiceRecordingMode m_currentMode = VoiceRecordingMode::voiceNote;

    FileTranscription m_transcription;
    QString m_transcribedNote;

    DictationTranscript m_dictation;
    DictationInput m_dictationInput;
    std::unique_ptr<SpeechJob> m_dictationJob;
    quint64 m_dictationSerial = 0;
    QTimer m_pauseTimer;
};
