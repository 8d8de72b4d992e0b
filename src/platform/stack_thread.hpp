// Running one piece of work on a thread with a stack of a chosen size, and waiting for it.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string_view>
#include <system_error>

namespace platform {

// The thread carries `name` (cut to what the system keeps) from its first instruction on.
// Fails with the system's code when the thread cannot be started.
std::expected<void, std::error_code> run_on_stack(std::size_t stack_bytes, std::string_view name,
                                                  std::function<void()> body);

} // namespace platform
