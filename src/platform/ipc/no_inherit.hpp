// Sockets that started programs must not inherit: a listener left open in a child keeps
// accepting connections that nobody answers after the owner has closed it.
#pragma once

#include <expected>
#include <system_error>

namespace platform::ipc {

// A new IPv4 stream socket, closed on exec from its first moment.
std::expected<int, std::error_code> new_tcp_socket_v4();

// Marks an existing descriptor (an accepted connection) closed on exec.
void close_on_exec(int fd);

} // namespace platform::ipc
