#pragma once

#include <QObject>
#include <QStringList>

#include <optional>

class QLocalServer;

// One running program per user: a second launch hands its files to the first
// over a local socket and exits. A message is a JSON array of absolute paths;
// anything else is ignored. A socket left behind by a crashed instance is
// removed and taken over.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // The socket name of this user's instance (for the settings folder in use).
    static QString defaultServerName();

    explicit SingleInstance(const QString &serverName, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Hands `paths` to a running instance and returns false when one answers;
    // otherwise starts listening (only this user may connect) and returns true.
    bool becomePrimary(const QStringList &paths);

    // The paths a message carries: a JSON array of absolute path strings, else
    // none (a malformed message, a relative path or another type is dropped).
    static std::optional<QStringList> parseMessage(const QByteArray &message);
    static QByteArray makeMessage(const QStringList &absolutePaths);

Q_SIGNALS:
    void filesReceived(const QStringList &paths);

private:
    void acceptConnections();

    QString m_serverName;
    QLocalServer *m_server = nullptr;
};
