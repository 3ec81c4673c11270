#pragma once

#include <QObject>

class QSocketNotifier;

// What the system asks of the program as it ends it: SIGTERM (a shutdown, a
// session manager, `kill`), SIGHUP (its terminal closed) and SIGINT (Ctrl+C
// in that terminal) arrive as
// `quitRequested` in the event loop, where a signal handler cannot reach;
// the session manager's request to keep the user's work (commit data, save
// state) arrives as `saveRequested`. And a process end from inside the
// program without a quit arrives as `endingNow`, on the main thread, while
// every object still lives: Qt's X11 support calls exit() when the
// display's connection breaks (the X server ends, as at log-out), and no
// event of Qt's comes first.
//
// One at a time in a process; the signals' old handling comes back when it
// goes. SIGHUP or SIGINT ignored from the start (nohup, a background job)
// stays ignored.
class SystemQuitRequests : public QObject
{
    Q_OBJECT

public:
    explicit SystemQuitRequests(QObject *parent = nullptr);
    ~SystemQuitRequests() override;

Q_SIGNALS:
    void quitRequested();
    void saveRequested();
    // Connected directly: the process ends when the receivers return.
    void endingNow();

private:
    void readSignals();

    QSocketNotifier *m_notifier = nullptr;
};
