#pragma once

class QThreadPool;

// The threads for jobs that wait for parts of their own, run side by side on
// Qt's shared pool: a PDF's pages drawn, a vault's notes searched. Run on
// the shared pool themselves, such jobs can fill it and wait there forever
// for parts queued behind them (two jobs at once on a two-processor machine
// are enough, one with a single processor), and with them everything else
// that uses the shared pool, Qt's own image drawing among it. Their parts
// stay on the shared pool, where Qt draws an image on the calling thread
// alone.
namespace WaitingJobs {

QThreadPool &pool();

} // namespace WaitingJobs
