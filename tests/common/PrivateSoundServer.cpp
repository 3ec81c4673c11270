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

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include <csignal>

#include <gtest/gtest.h>

#include <fcntl.h>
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
    waitFed();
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
