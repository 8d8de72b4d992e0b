// The remote-control API's lifetime: whether its server runs and the one handle that tells that
// server to shut down. The server itself is started through a launcher that the run sequence
// hands in, so that the settings commands can switch it without knowing how it serves.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace webview {
class AppHandle;
}

namespace desktop::settings {

// The sending side of a running server's shutdown signal.
class RemoteApiServerHandle {
public:
  virtual ~RemoteApiServerHandle() = default;
  // Stops accepting; requests in progress finish. Safe to call more than once.
  virtual void signal_shutdown() = 0;
};

// Binds 127.0.0.1 at `port` on the caller's thread and spawns the server; the operating
// system's error text when the socket cannot be bound.
using RemoteApiLauncher =
    std::function<std::expected<std::shared_ptr<RemoteApiServerHandle>, std::string>(
        const webview::AppHandle& app, std::uint16_t port)>;

class RemoteApiControl {
public:
  RemoteApiControl() = default;
  explicit RemoteApiControl(RemoteApiLauncher launcher) : launcher_(std::move(launcher)) {}

  // False while no server was started, after a stop, and when the lock is poisoned.
  bool is_running() const;

private:
  friend void start_remote_api(const webview::AppHandle& app);
  friend void stop_remote_api(const webview::AppHandle& app);

  RemoteApiLauncher launcher_;
  mutable std::mutex mutex_;
  bool poisoned_ = false; // a holder failed while holding the lock; the mark stays
  std::shared_ptr<RemoteApiServerHandle> shutdown_;
  bool running_ = false;
};

// The port the API listens on: the fixed port, which test builds let the environment replace.
std::uint16_t remote_api_port();

// Starts the server when `remote_api_enabled` is on and none runs; every outcome is logged.
void start_remote_api(const webview::AppHandle& app);
// Signals the running server to stop and marks the control stopped; never waits for it.
void stop_remote_api(const webview::AppHandle& app);

} // namespace desktop::settings
