#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

// A microphone of the test's own: what the test writes into its pipe is what
// the microphone hears. It is the only (and so default) input of a PulseAudio
// server on a socket in a temporary folder, which each test process starts
// before its first test and points PULSE_SERVER at: Qt Multimedia connects to
// one sound server per process, at its first use, and does not find a later
// one, so the server outlives the tests and only the microphone comes and goes
// with each. Without one a test's process has a sound server with no input.
class PrivateSoundServer
{
public:
    // The pipe's format: 16-bit little-endian, mono.
    static constexpr int sampleRate = 16000;

    PrivateSoundServer();
    // Takes the microphone away and waits until Qt Multimedia no longer lists it.
    ~PrivateSoundServer();

    // True once the microphone is there and Qt Multimedia has it as the
    // default input (waits generously for it).
    bool start();
    // Ends the process's sound server at once, as a crash would; later tests
    // of the same process find none.
    void kill();
    // Waits until something records from the microphone: till then the
    // server does not read the pipe.
    bool waitForListener();
    // Writes `seconds` of a spoken-like tone into the pipe at the pace a
    // microphone hears it, from a thread of its own. While nobody records the
    // server does not read the pipe, which keeps what it is fed until full
    // and drops the rest, as a virtual microphone fed by another program does.
    void feed(double seconds);
    // Likewise without end, until waitFed() or stopFeeding().
    void startLive();
    // Writes `seconds` of the tone, or 16 kHz mono 16-bit PCM, as fast as the
    // pipe takes it: a source faster than the clock.
    void feedAtOnce(double seconds);
    void feedPcm(QByteArray pcm);
    // Waits for everything fed so far to have been written (a live feed
    // ends here).
    void waitFed();
    // Ends any feeding at once.
    void stopFeeding();
    // Seconds of audio in the pipe that the server has not read yet.
    double queuedSeconds() const;

private:
    QTemporaryDir m_dir;
    QString m_sourceName;
    QString m_module;
    QString m_sourceIndex;
    void feedAtPace(double seconds);

    std::thread m_feeder;
    std::atomic<bool> m_feeding = false;
    bool m_live = false;
};

// Seconds of audio the file at `path` decodes to; negative when it does not.
// `loudSeconds`, when given, gets how many of them are louder than silence.
double decodedAudioSeconds(const QString &path, double *loudSeconds = nullptr);
