/*
 * Plays scripted HTTP answers over loopback sockets, driven by the event loop of the thread it
 * lives in. Bytes gather per socket in m_buffers until a request is whole; readFrom then records
 * it, looks up its route and hands the script to play, which writes the head and leaves the body
 * to sendPiece. That one writes on at once, goes on by timer, or parks the answer in m_held for
 * release. A property on the socket tells whether its answer is still under way when the
 * connection ends.
 */
#include "LoopbackHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

#include <utility>

namespace {

// True on a socket from the start of its answer until the server itself ends it; a disconnect
// while it is set counts as the client's.
const char *const playingProperty = "tpPlaying";

} // namespace

LoopbackHttpServer::LoopbackHttpServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    // Port 0 lets the system pick a free one, which port() then reports.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            m_buffers.insert(socket, {});
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                if (socket->property(playingProperty).toBool()) {
                    ++m_closedByClient;
                    Q_EMIT clientClosed();
                }
                socket->setProperty(playingProperty, false);
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

quint16 LoopbackHttpServer::port() const
{
    return m_server->serverPort();
}

QString LoopbackHttpServer::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void LoopbackHttpServer::route(const QByteArray &path, const Script &script)
{
    m_routes.insert(path, script);
}

LoopbackHttpServer::Script LoopbackHttpServer::json(int status, const QByteArray &body)
{
    Script script;
    script.status = status;
    script.headers = {{"Content-Type", "application/json"}};
    script.pieces = {body};
    script.chunked = false;
    return script;
}

void LoopbackHttpServer::resetConnections()
{
    // keys() is a copy, so the disconnected handler may remove entries from m_buffers during the
    // loop.
    for (QTcpSocket *socket : m_buffers.keys()) {
        // A zero linger time makes the close send a reset.
        const linger immediately{1, 0};
        ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &immediately, sizeof immediately);
        // Cleared before the abort, which can run the disconnected handler at once and would count
        // this as a close by the client.
        socket->setProperty(playingProperty, false);
        socket->abort();
        // Finds the entry only if the disconnected handler has not already removed it and
        // scheduled the deletion.
        if (m_buffers.remove(socket) > 0)
            socket->deleteLater();
    }
}

void LoopbackHttpServer::release()
{
    // The list is emptied first, so an answer that comes to be held during the loop waits for the
    // next release.
    const QList<Held> held = std::exchange(m_held, {});
    for (Held waiting : held) {
        if (!waiting.socket || waiting.socket->state() != QAbstractSocket::ConnectedState)
            continue;
        // Otherwise sendPiece would find the same index held and park the answer again.
        waiting.script.heldFrom = -1;
        sendPiece(waiting.socket, waiting.script, waiting.index);
    }
}

quint16 LoopbackHttpServer::closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Read before the close, as a server that no longer listens reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void LoopbackHttpServer::readFrom(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // A request may arrive in several reads; until it is whole, its bytes stay in the buffer for
    // the next readyRead.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;

    Request request;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // Without the header this is 0. With the head ending at 50 and a length of 10, the request is
    // whole at 64 bytes, the blank line taking four.
    const qsizetype length = request.headers.value("content-length").toLongLong();
    if (buffer.size() < headEnd + 4 + length)
        return;
    request.body = buffer.mid(headEnd + 4, length);
    buffer.clear();
    m_requests.append(request);
    Q_EMIT requestReceived();

    QByteArray path = request.path;
    if (const qsizetype query = path.indexOf('?'); query >= 0)
        path.truncate(query);
    play(socket, m_routes.value(path, json(404, "{}")));
}

void LoopbackHttpServer::play(QTcpSocket *socket, const Script &script)
{
    // Set before the silent return too, so a client that gives up on a silent answer is counted.
    socket->setProperty(playingProperty, true);
    if (script.silent)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(script.status) + " Status\r\nConnection: close\r\n";
    for (const auto &[name, value] : script.headers)
        head += name + ": " + value + "\r\n";
    if (script.untilClose) {
        // Nothing says where the body ends but the close.
    } else if (script.chunked) {
        head += "Transfer-Encoding: chunked\r\n";
    } else {
        qsizetype length = 0;
        for (const QByteArray &piece : script.pieces)
            length += piece.size();
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    }
    socket->write(head + "\r\n");
    sendPiece(socket, script, 0);
}

void LoopbackHttpServer::writePiece(QTcpSocket *socket, const Script &script, int index)
{
    const QByteArray &piece = script.pieces[index];
    if (script.chunked && !script.untilClose) {
        // A chunk of size zero would end the body, so an empty piece is skipped. Sizes are in
        // hexadecimal: 26 bytes go out under "1a".
        if (!piece.isEmpty())
            socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
    } else {
        socket->write(piece);
    }
}

void LoopbackHttpServer::sendPiece(QTcpSocket *socket, Script script, int index)
{
    if (index == script.heldFrom) {
        m_held.append({socket, script, index});
        Q_EMIT answerHeld();
        return;
    }
    if (index < script.pieces.size() && script.paceMs > 0) {
        QPointer<QTcpSocket> guard(socket);
        // Each step sets the timer for the next: three pieces at 50 ms leave at about 50, 100 and
        // 150 ms, and the end follows the last without a further wait.
        QTimer::singleShot(script.paceMs, socket, [this, guard, script, index] {
            if (!guard || guard->state() != QAbstractSocket::ConnectedState)
                return;
            writePiece(guard, script, index);
            sendPiece(guard, script, index + 1);
        });
        return;
    }
    // Unpaced, the pieces go in one loop (a script may hold thousands).
    for (; index < script.pieces.size(); ++index)
        writePiece(socket, script, index);
    switch (script.end) {
    case Script::End::complete:
        if (script.chunked && !script.untilClose)
            socket->write("0\r\n\r\n");
        // Cleared first, as the disconnected handler can run inside the call below.
        socket->setProperty(playingProperty, false);
        socket->disconnectFromHost();
        break;
    // The connection stays open and marked as playing, so the client's close is counted.
    case Script::End::stall:
        break;
    // Unlike complete, this sends no final zero chunk, which is how a client sees that a chunked
    // body was cut short.
    case Script::End::drop:
        socket->setProperty(playingProperty, false);
        socket->flush();
        socket->disconnectFromHost();
        break;
    }
}
