#pragma once

#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QTimer>

// Folds a burst of document writes into one "com.vesk.documentDidSave",
// posted on the main thread 0.2 s after the last write. Writers call
// scheduleNotification() from any thread, and only once their bytes are on
// disk, so a failed write is never announced as a save.
class SaveNotificationDebouncer : public QObject
{
    Q_OBJECT

public:
    static constexpr int delayMs = 200;

    static SaveNotificationDebouncer &shared();

    explicit SaveNotificationDebouncer(QObject *parent = nullptr);

    // `savedPath` (absolute) joins the list the notification carries as its
    // object (a QStringList of every file saved in the burst).
    void scheduleNotification(const QString &savedPath = {});

    bool isPending() const;
    // Posts a pending notification at once (lets tests skip the wait).
    void flush();

private:
    void rearm();
    void post();

    mutable QMutex m_lock;      // guards m_pending, which any thread sets
    bool m_pending = false;
    QStringList m_savedPaths;  // guarded by m_lock
    QTimer m_timer{this};       // main thread only
};
