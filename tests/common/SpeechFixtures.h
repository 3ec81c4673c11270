#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Recorded human speech packaged with the speech decoder, as 16 kHz mono
// 16-bit PCM. Tests never use a synthesiser's voice: the model hears it wrong.
namespace SpeechFixtures {

// "go forward ten meters", spoken once (2.8 s).
QByteArray goForward();
// The five book sentences (about 25 s in all), each with its file's path.
QStringList bookSentenceFiles();
// The PCM of a packaged file: a raw file as it is, a WAV file's samples.
QByteArray pcm(const QString &path);
QByteArray silence(double seconds);
// `pcm` inside a 16 kHz mono 16-bit WAV file.
QByteArray wav(const QByteArray &pcm);

} // namespace SpeechFixtures
