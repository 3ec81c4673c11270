#pragma once

#include <QFuture>
#include <QString>
#include <QUuid>

// The outcome of one keyring job. `error` is a sentence for the user; it never
// holds the key.
struct KeyringResult
{
    QString value;
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// Endpoint keys in the system keyring (the Secret Service through QtKeychain),
// never in a file: every job refuses QtKeychain's plain-text fallback.
//
// Jobs run asynchronously and their futures resolve on the main thread; chain
// on them with QFuture::then(context, ...) rather than waiting, so no event
// loop runs nested inside a caller.
class APIKeyStore
{
public:
    static inline const QString serviceName = QStringLiteral("tallowpress");
    // The key of the active endpoint.
    static inline const QString activeEntry = QStringLiteral("llmAPIKey");
    // The key of one saved endpoint configuration.
    static QString savedConfigEntry(const QUuid &configID);

    static inline const QString noKeyringMessage = QStringLiteral(
        "No system keyring is available, so the API key was not saved. Start a keyring service "
        "(for example GNOME Keyring or KWallet) and try again.");

    explicit APIKeyStore(QString service = serviceName);

    // The stored key; empty text (and no error) when the entry does not exist.
    QFuture<KeyringResult> read(const QString &entry) const;
    QFuture<KeyringResult> write(const QString &entry, const QString &key) const;
    // Removing an entry that does not exist succeeds.
    QFuture<KeyringResult> remove(const QString &entry) const;

    // A future that is already resolved, for paths that need no keyring.
    static QFuture<KeyringResult> resolved(KeyringResult result = {});

    // How many keyring jobs this process started: endpoints without a key must
    // never reach the keyring, which may not even exist.
    static int jobsStarted();

private:
    QString m_service;
};
