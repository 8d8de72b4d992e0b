// The operating system's id of the running process.
#pragma once

#include <cstdint>

namespace platform {

std::uint64_t current_process_id();

} // namespace platform
