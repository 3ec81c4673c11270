#pragma once

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>

// The object of the transcription and dictation-segment notifications: the
// text and the recorder that produced it. The window that owns the recorder
// takes it, whichever window is key when it arrives.
struct VoiceText
{
    QString text;
    QPointer<QObject> recorder;
};

Q_DECLARE_METATYPE(VoiceText)
