#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkRequest;

// What one short request to a model server ended in.
struct RequestOutcome {
    // The HTTP status when the server answered at all.
    std::optional<int> status;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorString;
    // Our own limit ran out (Qt reports that as a cancellation, like abort()).
    bool timedOut = false;

    bool isSuccess() const { return answered() && *status >= 200 && *status <= 299; }
    // The server gave a whole answer: a status, and for a 2xx status a body
    // that arrived in full (a drop or our limit mid-body is a failure).
    bool answered() const
    {
        if (!status || timedOut)
            return false;
        return !(*status >= 200 && *status <= 299 && error != QNetworkReply::NoError);
    }
};

// Sends one request whose whole exchange must end within `limit`, and calls
// `done` once with the outcome, on the manager's thread. The returned reply
// belongs to the manager's usual clean-up; aborting it still calls `done`.
QNetworkReply *sendBoundedRequest(QNetworkAccessManager &manager, const QNetworkRequest &request,
                                  const QByteArray &verb, const QByteArray &body,
                                  std::chrono::milliseconds limit,
                                  std::function<void(const RequestOutcome &)> done);
