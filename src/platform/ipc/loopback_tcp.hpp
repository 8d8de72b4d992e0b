// A client's TCP connection to a port of this machine's 127.0.0.1, for a program that speaks to
// another on loopback without an HTTP library: connecting within a time limit; sends and
// receives that each wait at most a set slice, so that a caller can give up between them at
// the cost of one system call each; and telling whether a connection kept idle has been ended
// by its peer meanwhile.
#pragma once

#include "platform/unique_fd.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <system_error>

namespace platform::ipc {

// A connection to 127.0.0.1:`port` with Nagle's delay off (a request goes out whole at once),
// closed on exec, whose sends wait at most `send_slice` and receives `receive_slice`. Fails with
// the system's error: connection refused when nothing listens, std::errc::timed_out when the
// connect was not answered within `within`.
std::expected<UniqueFd, std::error_code>
connect_loopback_tcp(std::uint16_t port, std::chrono::milliseconds within,
                     std::chrono::milliseconds send_slice, std::chrono::milliseconds receive_slice);

// Sets how long a receive on `fd` waits at most.
void set_receive_slice(int fd, std::chrono::milliseconds slice);

// Sends what fits: the count sent, 0 when no room came within the slice. A peer that has gone
// fails with its error (never a signal).
std::expected<std::size_t, std::error_code> send_some(int fd, std::span<const char> bytes);

// Receives what has come: the count, 0 when the peer ended its sending, none when nothing came
// within the slice.
std::expected<std::optional<std::size_t>, std::error_code> receive_some(int fd,
                                                                        std::span<char> into);

// Whether a connection that has sat idle, with no request of ours unanswered, can no longer
// carry a request: its peer has closed or reset it, or has sent bytes nobody asked for.
bool idle_connection_spent(int fd);

} // namespace platform::ipc
