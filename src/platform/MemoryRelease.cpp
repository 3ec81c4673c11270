#include "platform/MemoryRelease.h"

#include <QThreadPool>

#include <atomic>
#include <cstdlib> // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace MemoryRelease {

namespace {

std::atomic<bool> releaseWaiting{false};

} // namespace

void releaseFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void releaseFreeMemorySoon()
{
    if (releaseWaiting.exchange(true))
        return;
    QThreadPool::globalInstance()->start([] {
        // Cleared first: memory freed while this one runs gets an ask of its own.
        releaseWaiting = false;
        releaseFreeMemory();
    });
}

} // namespace MemoryRelease
