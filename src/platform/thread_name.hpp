// Names of threads as the system's tools (top, gdb, /proc) show them.
#pragma once

#include <string_view>

namespace platform {

// Names the calling thread. The system keeps at most 15 bytes; longer names are cut.
void set_current_thread_name(std::string_view name);

} // namespace platform
