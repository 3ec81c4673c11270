#include "platform/MemoryRelease.h"

#include <QThreadPool>

#include <atomic>
#include <cstdlib> // defines __GLIBC__ where the C library is glibc
#include <limits>
#include <mutex>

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

void keepLargeAllocationsInHeap()
{
#if defined(__GLIBC__)
    static std::once_flag done;
    std::call_once(done, [] {
        // No allocation is mapped on its own; nothing is given back when
        // freed at the heap's top (releaseFreeMemory() trims it when the
        // program is idle).
        mallopt(M_MMAP_MAX, 0);
        mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    });
#endif
}

} // namespace MemoryRelease
