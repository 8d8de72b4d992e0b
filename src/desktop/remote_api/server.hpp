// The loopback HTTP server of the remote-control API: binds 127.0.0.1 on the caller's thread,
// then serves on the runtime's I/O context. Each request passes the guard, then the body limit,
// then its route. A command that may take long runs on the blocking pool, so that it holds no
// thread other requests need (a headless Houdini run may take half an hour); one that only
// touches state in memory is answered on the connection's own thread.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "desktop/remote_api/guard.hpp"
#include "desktop/settings/remote_api_control.hpp"

namespace base::runtime {
class Runtime;
}

namespace desktop::remote_api {

// Binds with a backlog of 128 and address reuse, so that a stop followed by a start binds again
// at once; the operating system's error text when it cannot. `tokens` defaults to the stored
// token of the settings.
std::expected<std::shared_ptr<settings::RemoteApiServerHandle>, std::string>
remote_api_server(const webview::AppHandle& app, base::runtime::Runtime& runtime,
                  std::uint16_t port, TokenSource tokens = {});

} // namespace desktop::remote_api
