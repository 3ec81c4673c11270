#pragma once

#include <QAudioFormat>
#include <QElapsedTimer>

#include <memory>

class QAudioDevice;
class QAudioSource;
class QIODevice;

// Reads away the audio an input holds from before now. A microphone hands
// over what it hears as it hears it, but a virtual one fed through a pipe
// keeps what it was fed while nobody recorded and gives all of it at once to
// the next recording: seconds of silence or of someone else's past in front
// of a new note, stamped as if recorded. Started before a recorder opens the
// input and finished just before it records, it leaves the recorder only
// what comes from then on.
class HeldAudioDrain
{
public:
    // Starts reading `device` at once; an input that does not open is left alone.
    explicit HeldAudioDrain(const QAudioDevice &device);
    ~HeldAudioDrain();

    // Waits until the input gives audio no faster than it is heard, then
    // stops reading. An input that gives nothing is waited for `quietLimitMs`
    // (its first audio may be on its way); one that keeps giving more than
    // it hears (a pipe filled as fast as it is read) at most `limitMs`.
    void finish(int quietLimitMs = 500, int limitMs = 2000);

    // True when `receivedSeconds` of audio came in `elapsedSeconds` no faster
    // than in real time, give or take one block of the input.
    static bool comesAsHeard(double receivedSeconds, double elapsedSeconds);

private:
    qint64 m_bytes = 0;
    // Declared first: the input writes into it until the input is gone.
    std::unique_ptr<QIODevice> m_sink;
    std::unique_ptr<QAudioSource> m_source;
    QAudioFormat m_format;
    QElapsedTimer m_clock;
};
