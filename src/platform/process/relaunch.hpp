// Starting the running program again, for a restart: same executable, same arguments.
#pragma once

#include <system_error>

namespace platform {

// Replaces the process with a fresh start of the program; returns only when that fails, with
// the system's code.
std::error_code relaunch_self();

} // namespace platform
