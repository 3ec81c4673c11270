#include "document/SaveNotificationDebouncer.h"

#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"

#include <QCoreApplication>
#include <QThread>

SaveNotificationDebouncer &SaveNotificationDebouncer::shared()
{
    static SaveNotificationDebouncer *instance = [] {
        auto *debouncer = new SaveNotificationDebouncer;
        // The first save may come from a writer thread; the timer and the
        // post belong to the main thread.
        if (QCoreApplication::instance())
            debouncer->moveToThread(QCoreApplication::instance()->thread());
        return debouncer;
    }();
    return *instance;
}

SaveNotificationDebouncer::SaveNotificationDebouncer(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    connect(&m_timer, &QTimer::timeout, this, &SaveNotificationDebouncer::post);
}

void SaveNotificationDebouncer::scheduleNotification(const QString &savedPath)
{
    {
        const QMutexLocker locker(&m_lock);
        m_pending = true;
        if (!savedPath.isEmpty() && !m_savedPaths.contains(savedPath))
            m_savedPaths.append(savedPath);
    }
    if (QThread::currentThread() == thread())
        rearm();
    else
        QMetaObject::invokeMethod(this, &SaveNotificationDebouncer::rearm, Qt::QueuedConnection);
}

bool SaveNotificationDebouncer::isPending() const
{
    const QMutexLocker locker(&m_lock);
    return m_pending;
}

void SaveNotificationDebouncer::flush()
{
    m_timer.stop();
    post();
}

void SaveNotificationDebouncer::rearm()
{
    m_timer.start();
}

void SaveNotificationDebouncer::post()
{
    QStringList savedPaths;
    {
        const QMutexLocker locker(&m_lock);
        if (!m_pending)
            return;
        m_pending = false;
        savedPaths.swap(m_savedPaths);
    }
    // The saved files travel with the notification, so a window can tell
    // its own save from another window's.
    NotificationCenter::defaultCenter().post(Notifications::documentDidSave, savedPaths);
}
