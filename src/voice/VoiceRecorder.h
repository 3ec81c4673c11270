#pragma once

#include "voice/VoiceRecordingMode.h"

#include <QObject>
#include <QTimer>
#include <QString>

#include <functional>
#include <optional>

// One per document window: the observable state behind the window's record
// commands and its recording indicator, and the start/stop operations of the
// three recording modes. The recorder never touches the editor: a stop hands
// finished text back to the window as its result.
//
// Until audio capture is available every start refuses (returns false) and
// leaves the state as it was, so the window's controls behave as "idle".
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
    ~VoiceRecorder() override;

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

    // True when a voice note is recording.
    bool startRecording();
    // The note text, or nothing when a transcription will post the note.
    std::optional<QString> stopRecording(bool transcribe);
    // True when dictation is listening.
    bool startLiveDictation();
    // The dictated text not yet handed to the editor.
    QString stopLiveDictation();
    QString stopLegacyDictation();

signals:
    void isRecordingChanged(bool isRecording);
    void isTranscribingChanged(bool isTranscribing);
    void durationChanged(double duration);
    void liveTextChanged(const QString &liveText);
    void isDictationReadyChanged(bool isDictationReady);
    void currentModeChanged(VoiceRecordingMode mode);
    void statusTextChanged();

public:
    // Period of the elapsed-time timer.
    static constexpr int elapsedTickMs = 500;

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

    QTimer m_elapsedTimer;
    std::function<double()> m_recordingTime;
    bool m_isRecording = false;
    bool m_isTranscribing = false;
    double m_duration = 0;
    QString m_liveText;
    bool m_isDictationReady = false;
    VoiceRecordingMode m_currentMode = VoiceRecordingMode::voiceNote;
};
