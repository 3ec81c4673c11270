#include "platform/WaitingJobs.h"

#include <QThreadPool>

namespace WaitingJobs {

QThreadPool &pool()
{
    // Destroyed after the application object, and so after the shared pool
    // that its jobs' parts use has finished them; it waits for its own jobs.
    static QThreadPool threads;
    return threads;
}

} // namespace WaitingJobs
