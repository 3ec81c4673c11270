#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class VoiceCapture;

// The capsule at the bottom of a document window while its recorder records
// or transcribes: a red dot, the recorder's status line and "Stop"; while a
// note is transcribed, a progress indicator and "Transcribing..." instead.
class RecordingCapsule : public QWidget
{
    Q_OBJECT

public:
    explicit RecordingCapsule(VoiceCapture &voice, QWidget *parent = nullptr);

    QPushButton *stopButton() const { return m_stop; }
    QLabel *statusLabel() const { return m_status; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    VoiceCapture &m_voice;
    QWidget *m_dot;
    QProgressBar *m_progress;
    QLabel *m_status;
    QPushButton *m_stop;
};
