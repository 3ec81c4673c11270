#pragma once

#include <QtGlobal>

#include <optional>

// The processor time a process has had so far, as the kernel counts it (in
// its clock ticks, user and system time together): a process whose count
// rises is at work, however slowly a busy machine lets it go.
namespace ProcessorTime {

// None when there is no such process or the system does not tell.
std::optional<qint64> ofProcess(qint64 pid);

} // namespace ProcessorTime
