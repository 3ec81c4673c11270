#include "voice/SpeechJob.h"

#include <QThread>

SpeechWorker::SpeechWorker()
    : m_cancelled(std::make_shared<std::atomic_bool>(false))
{
}

void SpeechWorker::finish()
{
    release();
    thread()->quit();
}

SpeechJob::SpeechJob(SpeechWorker *worker, QObject *parent)
    : QObject(parent)
    , m_thread(new QThread)
    , m_cancelled(worker->m_cancelled)
{
    m_thread->setObjectName(QStringLiteral("speech"));
    worker->moveToThread(m_thread);
    // The worker goes with its thread; the thread object lives here and is
    // deleted once it has ended, whether or not this handle still exists.
    connect(m_thread, &QThread::started, worker, &SpeechWorker::begin);
    connect(m_thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    connect(this, &SpeechJob::cancelRequested, worker, &SpeechWorker::finish);
    connect(m_thread, &QThread::finished, this, &SpeechJob::ended);
    m_thread->start();
}

SpeechJob::~SpeechJob()
{
    cancel();
}

void SpeechJob::cancel()
{
    if (m_cancelled->exchange(true))
        return;
    emit cancelRequested();
}

bool SpeechJob::isRunning() const
{
    return m_thread && !m_thread->isFinished();
}
