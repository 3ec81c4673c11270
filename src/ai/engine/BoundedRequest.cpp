/*
 * Sends a request and races it against a timer. A full answer, a network failure and the timer's
 * abort all end in the reply's finished signal, where the outcome is built and handed to the
 * caller.
 */
#include "ai/engine/BoundedRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

QNetworkReply *sendBoundedRequest(QNetworkAccessManager &manager, const QNetworkRequest &request,
                                  const QByteArray &verb, const QByteArray &body,
                                  std::chrono::milliseconds limit,
                                  std::function<void(const RequestOutcome &)> done)
{
    QNetworkReply *reply = manager.sendCustomRequest(request, verb, body);
    auto timedOut = std::make_shared<bool>(false);

    // As a child of the reply, the timer goes with it and cannot fire on a deleted reply.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        // The flag is set before this call because abort() emits finished, whose handler reads the
        // flag.
        reply->abort();
    });
    timer->start(limit);

    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, timedOut, done = std::move(done)] {
        RequestOutcome outcome;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid())
            outcome.status = status.toInt();
        // An aborted reply is closed and can no longer be read.
        if (reply->isOpen())
            outcome.body = reply->readAll();
        outcome.error = reply->error();
        outcome.errorString = reply->errorString();
        outcome.timedOut = *timedOut;
        reply->deleteLater();
        done(outcome);
    });
    return reply;
}
