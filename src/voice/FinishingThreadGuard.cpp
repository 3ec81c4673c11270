/*
 * Catches DeferredDelete events on their way to QThread objects, through a filter on the
 * application, and swallows one when its thread is still running after a bounded wait.
 */
#include "voice/FinishingThreadGuard.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>

FinishingThreadGuard::FinishingThreadGuard(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("FinishingThreadGuard"));
}

void FinishingThreadGuard::ensureInstalled()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->findChild<FinishingThreadGuard *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new FinishingThreadGuard(app));
}

bool FinishingThreadGuard::mayDeleteNow(QThread *thread)
{
    // A thread waiting for itself would never see its own end, so it is let through.
    if (!thread || thread == QThread::currentThread() || !thread->isRunning())
        return true;
    if (thread->wait(QDeadlineTimer(waitLimitMs)))
        return true;
    // Kept alive rather than deleted while it runs; it goes once it has ended.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater, Qt::UniqueConnection);
    return false;
}

bool FinishingThreadGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::DeferredDelete) {
        if (auto *thread = qobject_cast<QThread *>(watched))
            return !mayDeleteNow(thread);
    }
    // Returning false passes the event on; true above keeps the object alive.
    return false;
}
