#pragma once

#include <QObject>

class QThread;

// Qt 6.4's FFmpeg recorder writes a file's last part on a thread that asks
// for its own deletion as the last line it runs. That request reaches the
// main thread at once, and when the main thread takes it up before the
// thread has returned, deleting the still running QThread ends the program
// ("QThread: Destroyed while thread is still running"), leaving the
// recording's file empty. The guard, installed on the application, makes
// such a deletion wait for its thread to return first: a thread that asked
// for its deletion is moments from its end. One guard serves the process; it
// is a child of the application and goes with it.
class FinishingThreadGuard : public QObject
{
    Q_OBJECT

public:
    // Installs the guard unless it is there already.
    static void ensureInstalled();
    // How long a deletion waits for its thread; a thread still running after
    // it is deleted once it has ended instead.
    static constexpr int waitLimitMs = 10000;

    // Whether deleting `thread` now may go ahead (after waiting for it).
    static bool mayDeleteNow(QThread *thread);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FinishingThreadGuard(QObject *parent);
};
