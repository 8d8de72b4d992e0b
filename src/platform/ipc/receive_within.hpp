// One receive on a connected socket that waits a bounded time for bytes: a thread that serves
// a connection for a while (a pool thread keeping a client that sends request after request)
// takes what arrives without handing the socket to an event loop, and lets it go once the
// client has been quiet for that long.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <system_error>

namespace platform::ipc {

// Waits up to `wait` for `fd` to have bytes or an end, then takes what is there without
// blocking: the count received, 0 when the peer ended its sending (or this side's receiving
// was shut down), none when nothing arrived in time.
std::expected<std::optional<std::size_t>, std::error_code>
receive_within(int fd, std::span<char> into, std::chrono::milliseconds wait);

} // namespace platform::ipc
