#pragma once

#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>

class QThread;

// The part of a speech job that runs on a thread of its own: it makes its
// decoder there (seconds of work the main thread never waits for), feeds it
// and reports through its signals, which reach the main thread queued.
class SpeechWorker : public QObject
{
    Q_OBJECT

public:
    SpeechWorker();

    // True once the job was cancelled; a set-up that finishes afterwards
    // releases what it made instead of going on.
    bool isCancelled() const { return m_cancelled->load(); }

    // Runs first, on the worker's thread.
    virtual void begin() = 0;
    // Releases everything the job holds and ends its thread.
    void finish();

protected:
    // What the job holds, released on its own thread.
    virtual void release() {}

private:
    friend class SpeechJob;
    std::shared_ptr<std::atomic_bool> m_cancelled;
};

// The main thread's handle on one speech job: it starts the worker on a new
// thread and cancels it. Neither cancelling nor destroying the handle waits:
// the thread ends once the worker has seen the cancellation (after a decoder
// start at the latest) and then deletes itself and the worker.
class SpeechJob : public QObject
{
    Q_OBJECT

public:
    // Takes `worker`, which must have no parent; its signals should be
    // connected before.
    explicit SpeechJob(SpeechWorker *worker, QObject *parent = nullptr);
    ~SpeechJob() override;

    void cancel();
    // True until the worker's thread has ended.
    bool isRunning() const;

signals:
    void cancelRequested();
    // The worker's thread has ended.
    void ended();

private:
    QPointer<QThread> m_thread;
    std::shared_ptr<std::atomic_bool> m_cancelled;
};
