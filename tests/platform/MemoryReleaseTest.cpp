#include "platform/MemoryRelease.h"

#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    return statm.readAll().split(' ').value(1).toLongLong() * 4096;
}

} // namespace

// The memory a large job frees in the middle of the allocator's heap stays
// resident until it is handed back; handing it back on a worker thread must
// really reach the allocator.
TEST(MemoryReleaseTest, FreedHoleGoesBackToTheSystem)
{
#if !defined(__GLIBC__)
    GTEST_SKIP() << "only glibc's allocator can be asked to give memory back";
#else
    if (residentBytes() < 0)
        GTEST_SKIP() << "no /proc";
    constexpr std::size_t blockSize = 4096;
    constexpr std::size_t blocks = 48 * 1024 * 1024 / blockSize;
    std::vector<void *> allocated;
    allocated.reserve(blocks);
    for (std::size_t i = 0; i < blocks; ++i) {
        void *block = std::malloc(blockSize);
        ASSERT_NE(block, nullptr);
        std::memset(block, int(i), blockSize);
        allocated.push_back(block);
    }
    // The last block stays: the freed ones make a hole below it, which the
    // allocator does not give back by itself.
    void *pin = allocated.back();
    allocated.pop_back();
    for (void *block : allocated)
        std::free(block);
    const qint64 before = residentBytes();

    MemoryRelease::releaseFreeMemorySoon();
    const qint64 expectedDrop = 24 * 1024 * 1024;
    EXPECT_TRUE(waitUntil([&] { return before - residentBytes() >= expectedDrop; }, 30'000))
        << "resident before " << before << ", now " << residentBytes();
    std::free(pin);
#endif
}
