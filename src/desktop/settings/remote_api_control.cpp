#include "desktop/settings/remote_api_control.hpp"

#include "base/endpoints/endpoints.hpp"
#include "base/log/log.hpp"
#include "base/log/panic.hpp"
#include "desktop/settings/remote_api_token_file.hpp"
#include "desktop/settings/settings_store.hpp"
#include "webview/app/app.hpp"

namespace desktop::settings {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::remote_api";

RemoteApiControl& control_of(const webview::AppHandle& app) {
  auto* control = app.try_state<RemoteApiControl>();
  if (control == nullptr)
    base::panic("RemoteApiControl is not registered as managed state");
  return *control;
}

// The token's file beside the running API: the programs shipped with the application find the
// token there, and so does a user who is not signed in and cannot open Settings.
void keep_token_file() {
  if (auto written = write_remote_api_token_file(); !written)
    base::log::warn(kTarget, "Could not write the Remote Control API token file: {}",
                    written.error().message);
}

} // namespace

bool RemoteApiControl::is_running() const {
  std::lock_guard lock(mutex_);
  return !poisoned_ && running_;
}

std::uint16_t remote_api_port() {
  return base::endpoints::remote_api_port(kRemoteApiPort);
}

void start_remote_api(const webview::AppHandle& app) {
  if (!read_bool_setting(kRemoteApiEnabledKey, kRemoteApiEnabledDefault)) {
    base::log::info(kTarget, "Remote control API disabled in settings — not starting");
    return;
  }
  RemoteApiControl& control = control_of(app);
  std::lock_guard lock(control.mutex_);
  if (control.poisoned_) {
    base::log::warn(kTarget, "Remote API control lock poisoned — skipping start");
    return;
  }
  if (control.running_) {
    keep_token_file();
    return;
  }
  const std::uint16_t port = remote_api_port();
  if (!control.launcher_) {
    base::log::error(kTarget,
                     "Remote control API could not bind 127.0.0.1:{} — feature "
                     "unavailable: no server in this build",
                     port);
    return;
  }
  // The server checks each request's token against what the settings store knows: read anew
  // here, a token changed outside this process counts once the API is switched off and on.
  forget_remembered_settings();
  std::expected<std::shared_ptr<RemoteApiServerHandle>, std::string> server;
  try {
    server = control.launcher_(app, port);
  } catch (...) {
    control.poisoned_ = true;
    throw;
  }
  if (!server) {
    base::log::error(kTarget,
                     "Remote control API could not bind 127.0.0.1:{} — feature "
                     "unavailable: {}",
                     port, server.error());
    return;
  }
  control.shutdown_ = std::move(*server);
  control.running_ = true;
  base::log::info(kTarget, "Remote control API listening on http://127.0.0.1:{}", port);
  keep_token_file();
}

void stop_remote_api(const webview::AppHandle& app) {
  RemoteApiControl& control = control_of(app);
  std::lock_guard lock(control.mutex_);
  if (control.poisoned_)
    return;
  if (auto sender = std::move(control.shutdown_)) {
    sender->signal_shutdown();
    base::log::info(kTarget, "Remote control API stopping");
  }
  control.shutdown_.reset();
  control.running_ = false;
}

} // namespace desktop::settings
