#pragma once

#include "platform/AtomicFileWrite.h"

#include <cerrno>

// While it lives, every write through the program's atomic writer fails as on
// a full disk (ENOSPC), before any byte is written.
struct FullDisk
{
    FullDisk() { AtomicFileWrite::setBeforeWriteHookForTests([](const QString &) { return ENOSPC; }); }
    ~FullDisk() { AtomicFileWrite::setBeforeWriteHookForTests({}); }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;
};
