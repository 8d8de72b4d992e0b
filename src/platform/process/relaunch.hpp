// Starting the running program again, for a restart: same executable path, same arguments.
#pragma once

#include <system_error>

namespace platform {

// Replaces the process with a fresh start of the program from the path it was started from
// (own_executable): after a self-update that path holds the new version, while /proc/self/exe
// still names the replaced file. Returns only when that fails, with the system's code.
std::error_code relaunch_self();

} // namespace platform
