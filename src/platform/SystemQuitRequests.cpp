#include "platform/SystemQuitRequests.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A signal handler may only write to a file descriptor: the pipe carries the
// signal into the event loop. The pipe and the live instance are the
// process's own, as the signals are.
int signalPipe[2] = {-1, -1};
SystemQuitRequests *liveInstance = nullptr;

// SIGINT is Ctrl+C in the terminal that started the program: a request to
// end like the others, not a crash.
constexpr int handledSignals[] = {SIGTERM, SIGHUP, SIGINT};
struct sigaction oldActions[std::size(handledSignals)];
bool installed[std::size(handledSignals)] = {};

void writeSignal(int signal)
{
    const int saved = errno;
    const char byte = char(signal);
    (void)!::write(signalPipe[1], &byte, 1);
    errno = saved;
}

void processEnding()
{
    // Only an end from the main thread's own code, while the program runs:
    // a return from main() has let the instance go before.
    SystemQuitRequests *instance = liveInstance;
    QCoreApplication *app = QCoreApplication::instance();
    if (!instance || !app || QThread::currentThread() != app->thread())
        return;
    liveInstance = nullptr;
    Q_EMIT instance->endingNow();
}

} // namespace

SystemQuitRequests::SystemQuitRequests(QObject *parent)
    : QObject(parent)
{
    Q_ASSERT(!liveInstance);
    liveInstance = this;
    static const bool exitHooked = std::atexit(processEnding) == 0;
    Q_UNUSED(exitHooked);

    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &SystemQuitRequests::readSignals);
        for (size_t i = 0; i < std::size(handledSignals); ++i) {
            struct sigaction action = {};
            action.sa_handler = writeSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            if (::sigaction(handledSignals[i], nullptr, &oldActions[i]) != 0)
                continue;
            // Started with nohup, or in the background by a shell without
            // job control: the terminal's end and its Ctrl+C are none of
            // the program's.
            if ((handledSignals[i] == SIGHUP || handledSignals[i] == SIGINT) && oldActions[i].sa_handler == SIG_IGN)
                continue;
            installed[i] = ::sigaction(handledSignals[i], &action, nullptr) == 0;
        }
    }

    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // The session keeps no questions: nothing asks the user here.
        connect(app, &QGuiApplication::commitDataRequest, this, &SystemQuitRequests::saveRequested);
        connect(app, &QGuiApplication::saveStateRequest, this, &SystemQuitRequests::saveRequested);
    }
}

SystemQuitRequests::~SystemQuitRequests()
{
    for (size_t i = 0; i < std::size(handledSignals); ++i) {
        if (installed[i])
            ::sigaction(handledSignals[i], &oldActions[i], nullptr);
        installed[i] = false;
    }
    delete m_notifier;
    for (int &fd : signalPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    if (liveInstance == this)
        liveInstance = nullptr;
}

void SystemQuitRequests::readSignals()
{
    char bytes[16];
    bool any = false;
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0)
        any = true;
    if (any)
        Q_EMIT quitRequested();
}
