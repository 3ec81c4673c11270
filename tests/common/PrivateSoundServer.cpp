#include "PrivateSoundServer.h"

#include "TestSupport.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioDevice>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QMediaDevices>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QUrl>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include <cerrno>
#include <csignal>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// The process's sound server: started before the first test, so before Qt
// Multimedia's first use, and ended after the last.
class ProcessSoundServer : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Writing into the pipe of a microphone that went must not end the test.
        ::signal(SIGPIPE, SIG_IGN);
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid())
            return;
        const QString socket = m_dir->filePath(QStringLiteral("native"));
        const QString script = m_dir->filePath(QStringLiteral("server.pa"));
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(QStringLiteral("load-module module-native-protocol-unix socket=%1 auth-anonymous=1\n")
                       .arg(socket)
                       .toUtf8());
        file.close();

        // Its state and runtime folders stay inside the temporary folder too.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir->path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir->path());
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_dir->filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("PULSE_STATE_PATH"), m_dir->filePath(QStringLiteral("state")));
        env.remove(QStringLiteral("PULSE_SERVER"));
        m_server = std::make_unique<QProcess>();
        m_server->setProcessEnvironment(env);
        m_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // It ends with the test process, even one that crashed.
        m_server->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_server->start(QStringLiteral("pulseaudio"),
                        {QStringLiteral("-n"), QStringLiteral("-F"), script, QStringLiteral("--daemonize=no"),
                         QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--log-target=stderr"),
                         QStringLiteral("--log-level=error")});
        if (!m_server->waitForStarted(30000))
            return;

        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && m_server->state() == QProcess::Running) {
            QLocalSocket probe;
            probe.connectToServer(socket);
            if (probe.waitForConnected(200)) {
                m_address = QStringLiteral("unix:") + socket;
                qputenv("PULSE_SERVER", m_address.toLocal8Bit());
                return;
            }
            QThread::msleep(50);
        }
    }

    void TearDown() override
    {
        kill();
        m_server.reset();
        m_dir.reset();
    }

    bool isRunning() const { return m_server && m_server->state() == QProcess::Running && !m_address.isEmpty(); }

    void kill()
    {
        if (m_server && m_server->state() != QProcess::NotRunning) {
            m_server->kill();
            m_server->waitForFinished(30000);
        }
    }

    // What pactl prints for `arguments` against this server; none when it fails.
    std::optional<QString> pactl(const QStringList &arguments) const
    {
        QProcess pactl;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PULSE_SERVER"), m_address);
        pactl.setProcessEnvironment(env);
        pactl.start(QStringLiteral("pactl"), arguments);
        if (!pactl.waitForFinished(30000) || pactl.exitStatus() != QProcess::NormalExit || pactl.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_server;
    QString m_address;
};

ProcessSoundServer *const processServer = [] {
    auto *server = new ProcessSoundServer;
    ::testing::AddGlobalTestEnvironment(server);
    return server;
}();

bool qtListsInput(const QString &name)
{
    for (const QAudioDevice &device : QMediaDevices::audioInputs()) {
        if (device.id() == name.toUtf8())
            return true;
    }
    return false;
}

// Generous: Qt Multimedia hears of a new input from the server's thread.
constexpr int deviceLimitMs = 60000;

} // namespace

PrivateSoundServer::PrivateSoundServer() = default;

PrivateSoundServer::~PrivateSoundServer()
{
    if (!m_module.isEmpty() && processServer->isRunning()) {
        processServer->pactl({QStringLiteral("unload-module"), m_module});
        waitUntil([&] { return !qtListsInput(m_sourceName); }, deviceLimitMs);
    }
    // A write into the pipe without its reader now fails (no signal).
    stopFeeding();
}

bool PrivateSoundServer::start()
{
    if (!m_dir.isValid() || !processServer->isRunning())
        return false;
    // A name of its own: Qt Multimedia never takes it for an earlier test's.
    static int made = 0;
    m_sourceName = QStringLiteral("microphone%1").arg(++made);
    const std::optional<QString> module = processServer->pactl(
        {QStringLiteral("load-module"), QStringLiteral("module-pipe-source"),
         QStringLiteral("source_name=") + m_sourceName,
         QStringLiteral("file=") + m_dir.filePath(QStringLiteral("pipe")), QStringLiteral("format=s16le"),
         QStringLiteral("rate=%1").arg(sampleRate), QStringLiteral("channels=1")});
    if (!module || module->isEmpty())
        return false;
    m_module = *module;
    if (!processServer->pactl({QStringLiteral("set-default-source"), m_sourceName}))
        return false;
    const std::optional<QString> sources = processServer->pactl(
        {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")});
    for (const QString &line : sources.value_or(QString()).split(u'\n')) {
        const QStringList columns = line.split(u'\t');
        if (columns.size() > 1 && columns[1] == m_sourceName)
            m_sourceIndex = columns[0];
    }
    return !m_sourceIndex.isEmpty() && waitUntil([&] {
        return QMediaDevices::defaultAudioInput().id() == m_sourceName.toUtf8();
    }, deviceLimitMs);
}

bool PrivateSoundServer::waitForListener()
{
    return waitUntil([&] {
        const std::optional<QString> outputs = processServer->pactl(
            {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")});
        // Columns: index, source, client, driver, format.
        for (const QString &line : outputs.value_or(QString()).split(u'\n')) {
            const QStringList columns = line.split(u'\t');
            if (columns.size() > 1 && columns[1] == m_sourceIndex)
                return true;
        }
        return false;
    }, 60000);
}

void PrivateSoundServer::kill()
{
    processServer->kill();
    // A write into the pipe without its reader now fails (no signal).
    waitFed();
}

namespace {

// A voice-like sound: a low tone that rises and falls in loudness.
QByteArray tone(double seconds)
{
    const int count = static_cast<int>(seconds * PrivateSoundServer::sampleRate);
    QByteArray pcm(count * 2, Qt::Uninitialized);
    auto *samples = reinterpret_cast<int16_t *>(pcm.data());
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / PrivateSoundServer::sampleRate;
        const double envelope = 0.5 + 0.5 * std::sin(2 * M_PI * 3 * t);
        samples[i] = static_cast<int16_t>(12000 * envelope * std::sin(2 * M_PI * 220 * t));
    }
    return pcm;
}

// Non-blocking, so that no write waits on a pipe nobody reads; none when the
// server, the pipe's reader, is gone.
int openPipe(const QString &pipe)
{
    return ::open(pipe.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK);
}

// A pipe's reader that stops reading for this long has stopped for good.
constexpr int stalledLimitMs = 30000;

} // namespace

void PrivateSoundServer::feed(double seconds)
{
    feedAtPace(seconds);
}

void PrivateSoundServer::startLive()
{
    feedAtPace(-1);
}

void PrivateSoundServer::feedAtPace(double seconds)
{
    waitFed();
    m_feeding = true;
    m_live = seconds < 0;
    const QString pipe = m_dir.filePath(QStringLiteral("pipe"));
    m_feeder = std::thread([this, pipe, seconds] {
        const int fd = openPipe(pipe);
        if (fd < 0)
            return;
        // Twenty milliseconds at a time, each once its time has come: never
        // ahead of the clock, however late the thread runs. A full pipe takes
        // nothing; what a microphone hears meanwhile is lost.
        constexpr int chunkMs = 20;
        const QByteArray chunk = tone(chunkMs / 1000.0);
        const int chunks = seconds < 0 ? -1 : int(std::lround(seconds * 1000 / chunkMs));
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; m_feeding && (chunks < 0 || i < chunks); ++i) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(i * chunkMs));
            if (::write(fd, chunk.constData(), size_t(chunk.size())) < 0 && errno != EAGAIN)
                break;
        }
        ::close(fd);
    });
}

void PrivateSoundServer::feedAtOnce(double seconds)
{
    feedPcm(tone(seconds));
}

void PrivateSoundServer::feedPcm(QByteArray pcm)
{
    waitFed();
    m_feeding = true;
    m_live = false;
    const QString pipe = m_dir.filePath(QStringLiteral("pipe"));
    m_feeder = std::thread([this, pipe, pcm = std::move(pcm)] {
        const int fd = openPipe(pipe);
        if (fd < 0)
            return;
        // As fast as the pipe takes it.
        const char *data = pcm.constData();
        qsizetype left = pcm.size();
        auto progress = std::chrono::steady_clock::now();
        while (left > 0 && m_feeding
               && std::chrono::steady_clock::now() - progress < std::chrono::milliseconds(stalledLimitMs)) {
            const ssize_t n = ::write(fd, data, size_t(left));
            if (n < 0 && errno != EAGAIN)
                break;
            if (n > 0) {
                data += n;
                left -= n;
                progress = std::chrono::steady_clock::now();
            } else {
                pollfd writable{fd, POLLOUT, 0};
                ::poll(&writable, 1, 50);
            }
        }
        ::close(fd);
    });
}

void PrivateSoundServer::waitFed()
{
    // A live feed has no end of its own.
    if (m_live)
        m_feeding = false;
    if (m_feeder.joinable())
        m_feeder.join();
}

void PrivateSoundServer::stopFeeding()
{
    m_feeding = false;
    waitFed();
}

double PrivateSoundServer::queuedSeconds() const
{
    const int fd = openPipe(m_dir.filePath(QStringLiteral("pipe")));
    if (fd < 0)
        return 0;
    int bytes = 0;
    if (::ioctl(fd, FIONREAD, &bytes) != 0)
        bytes = 0;
    ::close(fd);
    return bytes / 2.0 / sampleRate;
}

double decodedAudioSeconds(const QString &path, double *loudSeconds)
{
    QAudioDecoder decoder;
    decoder.setSource(QUrl::fromLocalFile(path));
    qint64 microseconds = 0;
    qint64 loudMicroseconds = 0;
    bool failed = false;
    bool finished = false;
    QObject::connect(&decoder, &QAudioDecoder::bufferReady, [&] {
        const QAudioBuffer buffer = decoder.read();
        microseconds += buffer.duration();
        // Judged a decoded block at a time: the tone's quietest moments are
        // still far above the silence an encoder makes of nothing.
        const QAudioFormat format = buffer.format();
        const int frames = buffer.frameCount();
        if (frames == 0)
            return;
        double sum = 0;
        for (int i = 0; i < frames; ++i) {
            const double sample = format.normalizedSampleValue(buffer.constData<char>() + i * format.bytesPerFrame());
            sum += sample * sample;
        }
        if (std::sqrt(sum / frames) > 0.005)
            loudMicroseconds += buffer.duration();
    });
    QObject::connect(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), [&] { failed = true; });
    QObject::connect(&decoder, &QAudioDecoder::finished, [&] { finished = true; });
    decoder.start();
    const QDeadlineTimer deadline(20000);
    while (!finished && !failed && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (loudSeconds)
        *loudSeconds = loudMicroseconds / 1e6;
    return finished && !failed ? microseconds / 1e6 : -1;
}
