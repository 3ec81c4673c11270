#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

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
    // Waits until something records from the microphone: the server drops
    // what the pipe brings while nobody listens.
    bool waitForListener();
    // Writes `seconds` of a spoken-like tone into the pipe, from a thread of
    // its own (the pipe takes only so much at once).
    void feed(double seconds);
    // Writes 16 kHz mono 16-bit PCM into the pipe, likewise.
    void feedPcm(QByteArray pcm);
    // Waits for everything fed so far to have been written.
    void waitFed();

private:
    QTemporaryDir m_dir;
    QString m_sourceName;
    QString m_module;
    QString m_sourceIndex;
    std::thread m_feeder;
};

// Seconds of audio the file at `path` decodes to; negative when it does not.
double decodedAudioSeconds(const QString &path);
