#pragma once

#include "voice/SpeechJob.h"

#include <QAudioDevice>
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QAudioSource;
class QIODevice;
class SpeechRecognizer;

// Where a dictation hears from, when not from the microphone: a device made
// on the worker's thread that delivers 16 kHz mono 16-bit PCM.
using DictationInput = std::function<std::unique_ptr<QIODevice>()>;

// The worker of one live dictation: it starts a decoder, then opens the
// microphone asking for 16 kHz mono 16-bit (the sound server converts) and
// feeds the decoder in blocks of 4096 frames as they come. Nothing queues
// here: what the worker has not read yet waits in the sound server's own
// bounded buffer.
//
// Results carry the number of the utterance they belong to; the main thread
// moves the number on when it hands an utterance on by itself.
class DictationListener : public SpeechWorker
{
    Q_OBJECT

public:
    static constexpr int blockFrames = 4096;

    // `input`, when given, is heard instead of `microphone`.
    explicit DictationListener(const QAudioDevice &microphone, DictationInput input = {});
    ~DictationListener() override;

    void begin() override;
    // Ends the utterance being heard (its text is dropped as stale) and
    // numbers the next one `generation`.
    void restartUtterance(qint64 generation);

signals:
    // The decoder is ready and the input open.
    void listening();
    void partialResult(qint64 generation, const QString &text);
    void finalResult(qint64 generation, const QString &text);
    void decoderFailed();
    void microphoneFailed();

protected:
    void release() override;

private:
    bool openInput();
    void readInput();

    QAudioDevice m_microphone;
    DictationInput m_input;
    std::unique_ptr<SpeechRecognizer> m_recognizer;
    std::unique_ptr<QAudioSource> m_source;
    std::unique_ptr<QIODevice> m_ownDevice;
    QIODevice *m_device = nullptr;
    QByteArray m_block;
    qint64 m_generation = 0;
    bool m_readQueued = false;
};
