#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class QAudioInput;
class QMediaCaptureSession;
class QMediaRecorder;

// The microphone recorded into one AAC (.m4a) file: the default input, 44100
// Hz, mono, high quality. One capture records once; deleting it finalises
// what was recorded.
class VoiceNoteCapture : public QObject
{
    Q_OBJECT

public:
    enum class Start {
        recording,
        noInput,   // the sound server lists no input (or is not running)
        inputFailed, // an input is listed but did not start recording
    };

    explicit VoiceNoteCapture(QObject *parent = nullptr);
    ~VoiceNoteCapture() override;

    // Records into `file`, which holds the audio once finished.
    Start start(const QUrl &file);
    // Ends the recording, writes the file's last part and puts it in place.
    void finish();

    // Seconds of audio recorded so far, at most the time since the start.
    double recordingTime() const;
    // False once finished when the file holds no audio at all: stopped
    // before the encoder had a whole block of samples, it holds none of
    // them, though some were recorded, and does not play.
    bool finishedWithAudio() const { return m_finishedWithAudio; }

signals:
    // The input failed while recording.
    void failed();

private:
    static constexpr int finalizeLimitMs = 10000;
    static constexpr int inputSetUpLimitMs = 30000;
    // Where the system does not tell what the input's thread does.
    static constexpr int inputSettleMs = 250;
    // What a recording may last beyond the time it ran: the encoder fills
    // out its last block of samples, and the input hands over what it heard
    // in blocks too.
    static constexpr double lengthAllowanceSeconds = 0.1;
    void moveIntoPlace();

    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QAudioInput> m_input;
    std::unique_ptr<QMediaRecorder> m_recorder;
    // Runs from the start of recording.
    QElapsedTimer m_clock;
    bool m_failed = false;
    bool m_finishedWithAudio = true;
    QString m_target;
    QString m_recording;
};
