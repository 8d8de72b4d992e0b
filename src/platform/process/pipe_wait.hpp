// Waiting on several pipe ends of a child at once, for readers that must notice silence.
#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

namespace platform {

// Which of `fds` can be read without blocking (data, or the pipe's end), after waiting at most
// `timeout` (without one, until one can). All false when the time ran out.
std::expected<std::vector<bool>, std::error_code>
wait_readable(std::span<const int> fds, std::optional<std::chrono::milliseconds> timeout);

} // namespace platform
