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
    // The keyring could not store the key: it is kept in memory until the
    // program quits.
    bool keptUntilQuit = false;

    bool ok() const { return error.isEmpty(); }
};

// Endpoint keys in the system keyring (the Secret Service through QtKeychain),
// never in a file: every job refuses QtKeychain's plain-text fallback.
//
// A write that the keyring refuses is tried once more after the keyring was
// given a default collection (DefaultKeyring); when that fails too, the key is
// kept in this process's memory instead, and reads find it there until the
// program quits. Keys kept that way are shared by every store of the same
// service name, on the main thread.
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

    static inline const QString keptUntilQuitMessage
        = QStringLiteral("No keyring is available: the key is kept until tallowPress quits.");

    explicit APIKeyStore(QString service = serviceName);

    // The stored key; empty text (and no error) when the entry does not exist.
    QFuture<KeyringResult> read(const QString &entry) const;
    // Never fails: what the keyring does not take is kept until quitting.
    QFuture<KeyringResult> write(const QString &entry, const QString &key) const;
    // Removing an entry that does not exist succeeds.
    QFuture<KeyringResult> remove(const QString &entry) const;

    // Whether the entry's key is kept in memory for this run.
    bool keepsUntilQuit(const QString &entry) const;
    // Drops a key kept in memory; the keyring is not asked.
    void forgetKept(const QString &entry) const;
    // Drops every key kept in memory, as quitting does (tests).
    static void forgetAllKept();

    // A future that is already resolved, for paths that need no keyring.
    static QFuture<KeyringResult> resolved(KeyringResult result = {});

    // How many keyring jobs this process started: endpoints without a key must
    // never reach the keyring, which may not even exist.
    static int jobsStarted();

private:
    QString m_service;
};
