// A connected socket held by its descriptor alone, by a thread that serves it for a while
// without an event loop (a pool thread answering a client request after request): sending,
// ending the receiving side from another thread, and closing it.
#pragma once

#include <span>
#include <system_error>

namespace platform::ipc {

// The buffers' bytes in order; the system's error when the connection fails first. Waits for
// room whenever the socket is full, so a socket an event loop left non-blocking serves as well
// as a blocking one. Never raises a broken-pipe signal.
std::error_code send_all(int fd, std::span<const std::span<const char>> pieces);

// Ends the socket's receiving side: a thread waiting to receive on it wakes to an end.
void shut_down_receiving(int fd);

void close_socket(int fd);

} // namespace platform::ipc
