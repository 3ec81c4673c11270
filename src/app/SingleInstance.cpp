/*
 * Finds out whether another process already listens on a local socket by trying to connect. If one
 * answers, the paths are written to it as JSON; if not, this process becomes the listener. On the
 * listening side each connection gathers its bytes in its own buffer, and the message is parsed
 * only when the sender disconnects, so closing the connection marks its end. Handing over uses
 * blocking waits and needs no event loop, while receiving does.
 */
#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace {

constexpr int ConnectTimeoutMs = 1000;
constexpr int WriteTimeoutMs = 3000;
// A hand-off is a few paths; more than this is no message of ours.
constexpr qint64 MaxMessageBytes = 1 << 20;

} // namespace

QString SingleInstance::defaultServerName()
{
    // One instance per user and settings folder: a run with a settings
    // folder of its own (a benchmark, a test session) stays apart.
    const QByteArray config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).toUtf8();
    // Twelve hex digits of the hash keep the socket name short and free of slashes, and the same
    // folder gives the same tag in each launch.
    const QString tag = QString::fromLatin1(QCryptographicHash::hash(config, QCryptographicHash::Sha1).toHex().left(12));
    return QStringLiteral("tallowpress-%1-%2").arg(getuid()).arg(tag);
}

SingleInstance::SingleInstance(const QString &serverName, QObject *parent)
    : QObject(parent)
    , m_serverName(serverName)
{
}

SingleInstance::~SingleInstance() = default;

QByteArray SingleInstance::makeMessage(const QStringList &absolutePaths)
{
    return QJsonDocument(QJsonArray::fromStringList(absolutePaths)).toJson(QJsonDocument::Compact);
}

std::optional<QStringList> SingleInstance::parseMessage(const QByteArray &message)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(message, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    // An empty array passes and gives an empty list, which is not the same as nullopt: a launch
    // without files is still a message.
    QStringList paths;
    for (const QJsonValue &value : document.array()) {
        // One bad entry rejects the whole message: ["/a.md", "b.md"] gives nothing, not just the
        // first path.
        if (!value.isString() || !QDir::isAbsolutePath(value.toString()))
            return std::nullopt;
        paths.append(value.toString());
    }
    return paths;
}

bool SingleInstance::becomePrimary(const QStringList &paths)
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (socket.waitForConnected(ConnectTimeoutMs)) {
        QStringList absolute;
        // Resolved on the sending side, because the receiver may have another working directory:
        // "a.md" launched from /tmp is sent as /tmp/a.md.
        for (const QString &path : paths)
            absolute.append(QFileInfo(path).absoluteFilePath());
        socket.write(makeMessage(absolute));
        socket.waitForBytesWritten(WriteTimeoutMs);
        socket.disconnectFromServer();
        // The socket may already be closed at this point; the wait is only for one that is still
        // closing.
        if (socket.state() != QLocalSocket::UnconnectedState)
            socket.waitForDisconnected(WriteTimeoutMs);
        return false;
    }

    m_server = new QLocalServer(this);
    // Has to come before listen, which creates the socket with these access rights.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName)) {
        // Nobody answered, so the socket file is a crashed instance's.
        QLocalServer::removeServer(m_serverName);
        m_server->listen(m_serverName);
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::acceptConnections()
{
    // One signal can stand for several waiting connections, so the queue is emptied each time.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        auto *buffer = new QByteArray;
        // Aborting runs the disconnected handler below, which frees the buffer, so nothing may
        // touch it after the abort.
        connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
            buffer->append(socket->readAll());
            if (buffer->size() > MaxMessageBytes)
                socket->abort();
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
            // Picks up bytes that arrived but were not yet read. The size is then checked again,
            // so an aborted, oversized message is dropped without parsing.
            buffer->append(socket->readAll());
            if (buffer->size() <= MaxMessageBytes) {
                if (const auto paths = parseMessage(*buffer))
                    Q_EMIT filesReceived(*paths);
            }
            delete buffer;
            // The socket is still emitting its signal here, so it is deleted later from the event
            // loop.
            socket->deleteLater();
        });
    }
}
