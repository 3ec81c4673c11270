#include "platform/WholeFileRead.h"

#include <QFile>

#include <utility>

#include <sys/mman.h>

// Older headers lack the name; older kernels refuse the call, which costs
// only the faults it would have saved.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

WholeFileRead::WholeFileRead(QFile &file)
{
    const qint64 expected = file.size() - file.pos();
    if (expected < largeFileBytes || file.isSequential()) {
        m_small = file.readAll();
        m_bytes = m_small;
        return;
    }
    // One byte more than the file's size: a read that fills it tells that
    // the file grew since its size was taken.
    const std::size_t capacity = std::size_t(expected) + 1;
    void *mapped = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        m_small = file.readAll();
        m_bytes = m_small;
        return;
    }
    m_mapped = mapped;
    m_mappedSize = capacity;
    ::madvise(mapped, capacity, MADV_HUGEPAGE);
    ::madvise(mapped, capacity, MADV_POPULATE_WRITE);
    char *const data = static_cast<char *>(mapped);
    qint64 got = 0;
    while (got < qint64(capacity)) {
        const qint64 n = file.read(data + got, qint64(capacity) - got);
        if (n <= 0)
            break;
        got += n;
    }
    if (got < qint64(capacity)) {
        m_bytes = QByteArrayView(data, got);
        return;
    }
    // The file grew while it was read: the rest goes after what came.
    m_small = QByteArray(data, got) + file.readAll();
    m_bytes = m_small;
    ::munmap(std::exchange(m_mapped, nullptr), std::exchange(m_mappedSize, 0));
}

WholeFileRead::~WholeFileRead()
{
    if (m_mapped)
        ::munmap(m_mapped, m_mappedSize);
}
