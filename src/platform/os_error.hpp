// The operating system's text for an error, as every message shown to users or written to the
// log renders it: the system's own wording, with nothing added ("No such file or directory").
#pragma once

#include <string>
#include <system_error>

namespace platform {

std::string os_error_text(const std::error_code& error);

// The same for an error number of the operating system (errno here).
std::string os_error_text(int os_error);

} // namespace platform
