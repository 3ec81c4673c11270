// A thread that asks for its own deletion as the last thing it runs (as the
// recorder's finishing thread does) is deleted only once it has returned.
#include "voice/FinishingThreadGuard.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QSemaphore>
#include <QThread>

#include <atomic>

#include <gtest/gtest.h>

namespace {

class SelfDeletingThread : public QThread
{
public:
    SelfDeletingThread(QSemaphore &asked, QSemaphore &goOn, std::atomic_bool &returned, std::atomic_bool &deletedRunning)
        : m_asked(asked)
        , m_goOn(goOn)
        , m_returned(returned)
        , m_deletedRunning(deletedRunning)
    {
    }
    ~SelfDeletingThread() override
    {
        m_deletedRunning = !m_returned.load();
        wait();
    }

protected:
    void run() override
    {
        deleteLater();
        m_asked.release();
        // The main thread takes the deletion up before this returns.
        m_goOn.acquire();
        m_returned = true;
    }

private:
    QSemaphore &m_asked;
    QSemaphore &m_goOn;
    std::atomic_bool &m_returned;
    std::atomic_bool &m_deletedRunning;
};

// Lets the thread go on only once its deletion is being taken up: the
// application's filters see the deletion before the thread can return.
class ReleaseOnDeletion : public QObject
{
public:
    ReleaseOnDeletion(QObject *watched, QSemaphore &goOn)
        : m_watched(watched)
        , m_goOn(goOn)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_watched && event->type() == QEvent::DeferredDelete)
            m_goOn.release();
        return false;
    }

private:
    QObject *m_watched;
    QSemaphore &m_goOn;
};

} // namespace

TEST(FinishingThreadGuardTest, AThreadThatAskedForItsDeletionIsDeletedOnceItHasReturned)
{
    FinishingThreadGuard::ensureInstalled();
    FinishingThreadGuard::ensureInstalled(); // once per process
    EXPECT_EQ(qApp->findChildren<FinishingThreadGuard *>().size(), 1);

    QSemaphore asked;
    QSemaphore goOn;
    std::atomic_bool returned = false;
    std::atomic_bool deletedRunning = false;
    QPointer<QThread> thread = new SelfDeletingThread(asked, goOn, returned, deletedRunning);
    // Installed after the guard, so it sees the deletion first.
    ReleaseOnDeletion release(thread, goOn);
    qApp->installEventFilter(&release);
    thread->start();
    asked.acquire();
    // The deletion is taken up while the thread still runs: it waits for it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QDeadlineTimer deadline(60000);
    while (thread && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    qApp->removeEventFilter(&release);
    EXPECT_TRUE(thread.isNull());
    EXPECT_TRUE(returned);
    EXPECT_FALSE(deletedRunning);
}
