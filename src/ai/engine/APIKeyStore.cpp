/*
 * Turns reads, writes and removals of a key into asynchronous QtKeychain jobs whose outcomes
 * arrive through futures. The three methods build their jobs and pass them to run, which
 * translates QtKeychain's errors into a KeyringResult. Keys the keyring refused live in keptKeys,
 * a table shared by the whole process: a read looks there before asking the keyring, a successful
 * write or a removal clears the entry, and a write that fails for good fills it.
 */
#include "ai/engine/APIKeyStore.h"

#include "ai/engine/DefaultKeyring.h"
#include "platform/Log.h"
#include "platform/UuidText.h"

#include <QHash>
#include <QPromise>

#include <qt6keychain/keychain.h>

#include <atomic>
#include <memory>

namespace {

enum class Operation { Read, Write, Remove };

std::atomic<int> startedJobs{0};

// The keys the keyring would not take, by service and entry. Only the main
// thread touches them.
QHash<QString, QString> &keptKeys()
{
    static QHash<QString, QString> keys;
    return keys;
}

QString keptName(const QString &service, const QString &entry)
{
    // The line feed keeps pairs apart that would otherwise run together: "ab" with "c" and "a"
    // with "bc" would both give "abc". This holds as long as service names contain no line feed.
    return service + u'\n' + entry;
}

QString failureText(Operation operation, const QKeychain::Job &job)
{
    const QString reason = job.errorString();
    switch (operation) {
    case Operation::Write:
        return QStringLiteral("The API key could not be stored in the system keyring. ") + reason;
    case Operation::Read:
        return QStringLiteral("The API key could not be read from the system keyring. ") + reason;
    case Operation::Remove:
        return QStringLiteral("The API key could not be removed from the system keyring. ") + reason;
    }
    return reason;
}

// Starts `job` and resolves the returned future when it finishes; the job
// deletes itself afterwards.
QFuture<KeyringResult> run(QKeychain::Job *job, Operation operation)
{
    job->setAutoDelete(true);
    // Never a file: without a keyring the job fails instead.
    job->setInsecureFallback(false);
    // QPromise cannot be copied and must live until the job finishes, so the handler shares
    // ownership of it.
    auto promise = std::make_shared<QPromise<KeyringResult>>();
    promise->start();
    QObject::connect(job, &QKeychain::Job::finished, job, [promise, operation](QKeychain::Job *finished) {
        KeyringResult result;
        const QKeychain::Error error = finished->error();
        if (error == QKeychain::NoError) {
            if (operation == Operation::Read)
                result.value = static_cast<QKeychain::ReadPasswordJob *>(finished)->textData();
        } else if (error != QKeychain::EntryNotFound || operation == Operation::Write) {
            // A missing entry gets here only for a write; a read or a removal of one ends without
            // an error and with an empty value.
            result.error = failureText(operation, *finished);
        }
        promise->addResult(result);
        promise->finish();
    });
    ++startedJobs;
    job->start();
    return promise->future();
}

QFuture<KeyringResult> writeJob(const QString &service, const QString &entry, const QString &key)
{
    auto *job = new QKeychain::WritePasswordJob(service);
    job->setKey(entry);
    job->setTextData(key);
    return run(job, Operation::Write);
}

} // namespace

QString APIKeyStore::savedConfigEntry(const QUuid &configID)
{
    return QStringLiteral("savedLLMConfig:") + uuidText(configID);
}

APIKeyStore::APIKeyStore(QString service)
    : m_service(std::move(service))
{
}

QFuture<KeyringResult> APIKeyStore::read(const QString &entry) const
{
    // A kept key wins over whatever the keyring holds, which may be an older key from before the
    // refused write.
    const auto kept = keptKeys().constFind(keptName(m_service, entry));
    if (kept != keptKeys().constEnd())
        return resolved({*kept, {}, true});
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(entry);
    return run(job, Operation::Read);
}

QFuture<KeyringResult> APIKeyStore::write(const QString &entry, const QString &key) const
{
    // The steps below can run after this call has returned and the store is gone, so they capture
    // copies of the texts and not the object.
    const QString service = m_service;
    const auto stored = [service, entry](KeyringResult result) {
        // Without this, reads would go on finding the formerly kept key and never reach the one
        // just stored.
        keptKeys().remove(keptName(service, entry));
        return result;
    };
    // The key is not lost for this run: it stays in memory, never in a file.
    const auto keep = [service, entry, key](const QString &reason) {
        printLine(reason + QStringLiteral(" The key is kept in memory until tallowPress quits."));
        keptKeys().insert(keptName(service, entry), key);
        return KeyringResult{{}, {}, true};
    };
    // Each branch returns a future, so then() yields a future inside a future, which unwrap()
    // flattens. When both tries are refused, the caller still gets a result that is ok(), with
    // keptUntilQuit set; the reason is only printed.
    return writeJob(service, entry, key)
        .then([=](KeyringResult first) {
            if (first.ok())
                return resolved(stored(first));
            // A keyring service without a default collection refuses every
            // write; with one made, the second try may go through.
            return DefaultKeyring::ensure()
                .then([=](bool created) {
                    if (!created)
                        return resolved(keep(first.error));
                    return writeJob(service, entry, key).then([=](KeyringResult second) {
                        return second.ok() ? stored(second) : keep(second.error);
                    });
                })
                .unwrap();
        })
        .unwrap();
}

QFuture<KeyringResult> APIKeyStore::remove(const QString &entry) const
{
    // Done first and whatever the job's outcome, or a failed removal would leave the key readable
    // from memory.
    forgetKept(entry);
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(entry);
    return run(job, Operation::Remove);
}

bool APIKeyStore::keepsUntilQuit(const QString &entry) const
{
    return keptKeys().contains(keptName(m_service, entry));
}

void APIKeyStore::forgetKept(const QString &entry) const
{
    keptKeys().remove(keptName(m_service, entry));
}

void APIKeyStore::forgetAllKept()
{
    keptKeys().clear();
}

QFuture<KeyringResult> APIKeyStore::resolved(KeyringResult result)
{
    return QtFuture::makeReadyFuture(std::move(result));
}

int APIKeyStore::jobsStarted()
{
    return startedJobs;
}
