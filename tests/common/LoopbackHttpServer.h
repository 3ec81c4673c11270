#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

class QTcpServer;
class QTcpSocket;

// A small HTTP server for tests, on 127.0.0.1 and a free port only. It
// records every request and answers each path with a script: status,
// headers, a body sent in paced pieces, then a clean end, a stall or a drop.
class LoopbackHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Script {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        // The body, one write per piece.
        QList<QByteArray> pieces;
        // Wait before each piece.
        int paceMs = 0;
        // The piece of this index (and every one after it) waits until the
        // test calls release(): a model that keeps its answer back until
        // something has happened meanwhile. -1: none waits.
        int heldFrom = -1;
        // Read the request and never answer.
        bool silent = false;
        // Body framing: chunked (a drop is then visible to the client), or
        // Content-Length over the whole body.
        bool chunked = true;
        // No framing at all: the body runs until the server closes, so the
        // client cannot tell a drop from the end.
        bool untilClose = false;
        enum class End { complete, stall, drop };
        End end = End::complete;
    };

    struct Request {
        QByteArray method;
        QByteArray path;
        // Header names in lower case.
        QMap<QByteArray, QByteArray> headers;
        QByteArray body;
    };

    explicit LoopbackHttpServer(QObject *parent = nullptr);
    ~LoopbackHttpServer() override;

    quint16 port() const;
    // "http://127.0.0.1:" + port.
    QString origin() const;

    // The answer for a path (query ignored); unknown paths get 404.
    void route(const QByteArray &path, const Script &script);
    static Script json(int status, const QByteArray &body);

    QList<Request> requests() const { return m_requests; }
    // Connections the client closed before the script had ended.
    int closedByClient() const { return m_closedByClient; }
    // Resets every connection still open (a TCP RST, not an orderly close).
    void resetConnections();
    // Answers that wait at their held piece, and sends them on.
    int held() const { return int(m_held.size()); }
    void release();

    // A loopback port with nothing listening on it.
    static quint16 closedPort();

Q_SIGNALS:
    void requestReceived();
    void clientClosed();
    // An answer came to its held piece.
    void answerHeld();

private:
    struct Connection;
    // An answer waiting at its held piece.
    struct Held
    {
        QPointer<QTcpSocket> socket;
        Script script;
        int index = 0;
    };
    void readFrom(QTcpSocket *socket);
    void play(QTcpSocket *socket, const Script &script);
    static void writePiece(QTcpSocket *socket, const Script &script, int index);
    void sendPiece(QTcpSocket *socket, Script script, int index);

    QTcpServer *m_server;
    QMap<QByteArray, Script> m_routes;
    QList<Request> m_requests;
    QMap<QTcpSocket *, QByteArray> m_buffers;
    QList<Held> m_held;
    int m_closedByClient = 0;
};
