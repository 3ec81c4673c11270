#pragma once

#include <QJsonValue>
#include <QObject>
#include <QString>

// The object the page's message shim talks to over the web channel. It only
// passes messages on; whether they are heard is the coordinator's decision.
class PreviewBridge : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE void postMessage(const QString &channel, const QJsonValue &body)
    {
        Q_EMIT messageReceived(channel, body);
    }

Q_SIGNALS:
    void messageReceived(const QString &channel, const QJsonValue &body);
};
