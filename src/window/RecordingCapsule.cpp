/*
 * Shows a recorder's state as a small rounded bar with two looks, one for recording and one for
 * transcribing. The constructor builds the widgets of both looks once, in one row, and refresh()
 * then shows one set and hides the other. The recorder's two change signals drive refresh(), which
 * reads the recorder anew each time, so the capsule keeps no copy of its state. A click on the
 * button goes to VoiceCapture and changes nothing here directly.
 */
#include "window/RecordingCapsule.h"

#include "style/StyleKit.h"
#include "voice/VoiceRecorder.h"
#include "window/VoiceCapture.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>

namespace {

const QColor recordRed(0xff, 0x3b, 0x30);

class RedDot : public QWidget
{
public:
    explicit RedDot(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(8, 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(recordRed);
        painter.drawEllipse(rect());
    }
};

} // namespace

// Keeps `voice` by reference and reads it on later refreshes, so it must outlive the capsule.
RecordingCapsule::RecordingCapsule(VoiceCapture &voice, QWidget *parent)
    : QWidget(parent)
    , m_voice(voice)
    , m_dot(new RedDot(this))
    , m_progress(new QProgressBar(this))
    , m_status(new QLabel(this))
    , m_stop(new QPushButton(tr("Stop"), this))
{
    setObjectName(QStringLiteral("recordingCapsule"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(8);
    layout->addWidget(m_dot, 0, Qt::AlignVCenter);
    layout->addWidget(m_progress, 0, Qt::AlignVCenter);
    layout->addWidget(m_status, 0, Qt::AlignVCenter);
    layout->addWidget(m_stop, 0, Qt::AlignVCenter);

    m_progress->setRange(0, 0); // busy, no amount
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(16, 6);

    // Plain text keeps QLabel from reading a status that looks like markup as rich text.
    m_status->setTextFormat(Qt::PlainText);
    QPalette text = m_status->palette();
    text.setColor(QPalette::WindowText, StyleKit::styleTextPrimary());
    m_status->setPalette(text);

    m_stop->setFlat(true);
    m_stop->setCursor(Qt::PointingHandCursor);
    m_stop->setFont(StyleKit::styleFont(12, QFont::DemiBold));
    m_stop->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 0; background: transparent; }")
                              .arg(recordRed.name()));
    connect(m_stop, &QPushButton::clicked, &m_voice, &VoiceCapture::stopVoiceRecording);

    VoiceRecorder &recorder = m_voice.recorder();
    connect(&recorder, &VoiceRecorder::statusTextChanged, this, &RecordingCapsule::refresh);
    connect(&recorder, &VoiceRecorder::isTranscribingChanged, this, &RecordingCapsule::refresh);
    // The signals tell only of later changes, so the look for the current state is set here.
    refresh();
}

void RecordingCapsule::refresh()
{
    const VoiceRecorder &recorder = m_voice.recorder();
    const bool transcribing = recorder.isTranscribing();
    m_dot->setVisible(!transcribing);
    m_stop->setVisible(!transcribing);
    m_progress->setVisible(transcribing);
    if (transcribing) {
        m_status->setFont(StyleKit::styleFont(12, QFont::Medium));
        m_status->setText(tr("Transcribing..."));
    } else {
        // Digits of equal width keep the line from jittering as the status text changes.
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPointSizeF(12);
        mono.setWeight(QFont::Medium);
        m_status->setFont(mono);
        m_status->setText(recorder.statusText());
    }
    // Hidden widgets take no room in the layout, so the size wanted differs between the looks and
    // with the text.
    adjustSize();
}

void RecordingCapsule::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor material = StyleKit::styleSurfaceHigh();
    material.setAlphaF(0.85);
    QPainterPath capsule;
    // Half a pixel inside the edge, so the smoothed outline is not clipped. A 100 x 32 widget
    // gives 99 x 31 and a radius of 15.5, which makes both ends half circles.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, material);
}
