#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <thread>

// A PulseAudio server of the test's own, on a socket in a temporary folder,
// whose only (and so default) input is a pipe: what the test writes there is
// what the microphone hears. Starting it points this process's PULSE_SERVER
// at it, so it must start before Qt Multimedia is first used.
class PrivateSoundServer
{
public:
    // The pipe's format: 16-bit little-endian, mono.
    static constexpr int sampleRate = 16000;

    PrivateSoundServer();
    ~PrivateSoundServer();

    // True once the server listens (waits generously for it).
    bool start();
    // Ends the server at once, as a crash would.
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
    QString m_socket;
    QProcess m_server;
    std::thread m_feeder;
};

// Seconds of audio the file at `path` decodes to; negative when it does not.
double decodedAudioSeconds(const QString &path);
