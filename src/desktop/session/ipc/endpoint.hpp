// Where the session pipe is found: the text handed to every spawned Houdini as
// BF_SESSION_ENDPOINT. A named pipe on Windows; here the Unix socket
// `~/.brackenfold/brackenfold-daemon.sock`.
#pragma once

#include <expected>
#include <string>

#include "desktop/records/app_error.hpp"

namespace desktop::session {

// Fails with the error of `app_home_dir` when the application folder cannot be resolved.
std::expected<std::string, AppError> session_ipc_endpoint();

} // namespace desktop::session
