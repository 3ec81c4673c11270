#include "ai/engine/APIKeyStore.h"

#include "platform/UuidText.h"

#include <QPromise>

#include <qt6keychain/keychain.h>

#include <atomic>
#include <memory>

namespace {

enum class Operation { Read, Write, Remove };

std::atomic<int> startedJobs{0};

QString failureText(Operation operation, const QKeychain::Job &job)
{
    const QString reason = job.errorString();
    switch (operation) {
    case Operation::Write:
        return APIKeyStore::noKeyringMessage + u' ' + reason;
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
    auto promise = std::make_shared<QPromise<KeyringResult>>();
    promise->start();
    QObject::connect(job, &QKeychain::Job::finished, job, [promise, operation](QKeychain::Job *finished) {
        KeyringResult result;
        const QKeychain::Error error = finished->error();
        if (error == QKeychain::NoError) {
            if (operation == Operation::Read)
                result.value = static_cast<QKeychain::ReadPasswordJob *>(finished)->textData();
        } else if (error != QKeychain::EntryNotFound || operation == Operation::Write) {
            result.error = failureText(operation, *finished);
        }
        promise->addResult(result);
        promise->finish();
    });
    ++startedJobs;
    job->start();
    return promise->future();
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
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(entry);
    return run(job, Operation::Read);
}

QFuture<KeyringResult> APIKeyStore::write(const QString &entry, const QString &key) const
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(entry);
    job->setTextData(key);
    return run(job, Operation::Write);
}

QFuture<KeyringResult> APIKeyStore::remove(const QString &entry) const
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(entry);
    return run(job, Operation::Remove);
}

QFuture<KeyringResult> APIKeyStore::resolved(KeyringResult result)
{
    return QtFuture::makeReadyFuture(std::move(result));
}

int APIKeyStore::jobsStarted()
{
    return startedJobs;
}
