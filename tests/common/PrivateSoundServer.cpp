#include "PrivateSoundServer.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcessEnvironment>
#include <QThread>
#include <QUrl>

#include <cmath>
#include <cstdint>
#include <utility>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

PrivateSoundServer::PrivateSoundServer() = default;

PrivateSoundServer::~PrivateSoundServer()
{
    kill();
}

bool PrivateSoundServer::start()
{
    if (!m_dir.isValid())
        return false;
    // Writing into the pipe of a server that was killed must not end the test.
    ::signal(SIGPIPE, SIG_IGN);
    const QString socket = m_dir.filePath(QStringLiteral("native"));
    m_socket = socket;
    const QString script = m_dir.filePath(QStringLiteral("server.pa"));
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral("load-module module-native-protocol-unix socket=%1 auth-anonymous=1\n"
                              "load-module module-pipe-source source_name=microphone file=%2 "
                              "format=s16le rate=%3 channels=1\n"
                              "set-default-source microphone\n")
                   .arg(socket, m_dir.filePath(QStringLiteral("pipe")))
                   .arg(sampleRate)
                   .toUtf8());
    file.close();

    // Its state and runtime folders stay inside the temporary folder too.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_dir.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_dir.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("PULSE_STATE_PATH"), m_dir.filePath(QStringLiteral("state")));
    env.remove(QStringLiteral("PULSE_SERVER"));
    m_server.setProcessEnvironment(env);
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("-n"), QStringLiteral("-F"), script, QStringLiteral("--daemonize=no"),
                    QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--log-target=stderr"),
                    QStringLiteral("--log-level=error")});
    if (!m_server.waitForStarted(30000))
        return false;

    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && m_server.state() == QProcess::Running) {
        QLocalSocket probe;
        probe.connectToServer(socket);
        if (probe.waitForConnected(200) && QFile::exists(m_dir.filePath(QStringLiteral("pipe")))) {
            qputenv("PULSE_SERVER", (QStringLiteral("unix:") + socket).toLocal8Bit());
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

bool PrivateSoundServer::waitForListener()
{
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        QProcess pactl;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + m_socket);
        pactl.setProcessEnvironment(env);
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"),
                                               QStringLiteral("source-outputs")});
        if (pactl.waitForFinished(10000) && !pactl.readAllStandardOutput().trimmed().isEmpty())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
    }
    return false;
}

void PrivateSoundServer::kill()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.kill();
        m_server.waitForFinished(30000);
    }
    // A write into the pipe without its reader now fails (no signal).
    waitFed();
}

void PrivateSoundServer::feed(double seconds)
{
    // A voice-like sound: a low tone that rises and falls in loudness.
    const int count = static_cast<int>(seconds * sampleRate);
    QByteArray pcm(count * 2, Qt::Uninitialized);
    auto *samples = reinterpret_cast<int16_t *>(pcm.data());
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / sampleRate;
        const double envelope = 0.5 + 0.5 * std::sin(2 * M_PI * 3 * t);
        samples[i] = static_cast<int16_t>(12000 * envelope * std::sin(2 * M_PI * 220 * t));
    }
    feedPcm(std::move(pcm));
}

void PrivateSoundServer::feedPcm(QByteArray pcm)
{
    waitFed();
    const QString pipe = m_dir.filePath(QStringLiteral("pipe"));
    m_feeder = std::thread([pipe, pcm = std::move(pcm)] {
        // Non-blocking open: with the server gone there is no reader to wait for.
        const int fd = ::open(pipe.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK);
        if (fd < 0)
            return;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        const char *data = pcm.constData();
        qsizetype left = pcm.size();
        while (left > 0) {
            const ssize_t n = ::write(fd, data, size_t(left));
            if (n <= 0)
                break;
            data += n;
            left -= n;
        }
        ::close(fd);
    });
}

void PrivateSoundServer::waitFed()
{
    if (m_feeder.joinable())
        m_feeder.join();
}

double decodedAudioSeconds(const QString &path)
{
    QAudioDecoder decoder;
    decoder.setSource(QUrl::fromLocalFile(path));
    qint64 microseconds = 0;
    bool failed = false;
    bool finished = false;
    QObject::connect(&decoder, &QAudioDecoder::bufferReady, [&] { microseconds += decoder.read().duration(); });
    QObject::connect(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), [&] { failed = true; });
    QObject::connect(&decoder, &QAudioDecoder::finished, [&] { finished = true; });
    decoder.start();
    const QDeadlineTimer deadline(20000);
    while (!finished && !failed && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return finished && !failed ? microseconds / 1e6 : -1;
}
