// Memory figures of the machine and of one process: the total physical memory, and a process's
// resident memory as the process list keeps it.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// The machine's physical memory in bytes; none when it cannot be read.
std::optional<std::uint64_t> total_physical_memory_bytes();

// The resident memory of the process in bytes; none when it has ended or cannot be read.
std::optional<std::uint64_t> resident_memory_bytes(int pid);

} // namespace platform
