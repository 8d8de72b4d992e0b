#include "desktop/settings/settings_changes.hpp"

#include <string>

#include "base/log/log.hpp"
#include "desktop/settings/remote_api_control.hpp"
#include "desktop/settings/settings_store.hpp"
#include "webview/app/app.hpp"

namespace desktop::settings {

std::expected<Unit, AppError> set_remote_session_compat(bool enabled) {
  auto stored = store_bool_setting(kRemoteSessionCompatKey, enabled);
  if (stored)
    base::log::info(kSettingsChangesTarget, "Remote session compatibility set to {}",
                    bool_text(enabled));
  return stored;
}

std::expected<Unit, AppError> set_claude_plugins_discovery(bool enabled) {
  auto stored = store_bool_setting(kClaudePluginsDiscoveryKey, enabled);
  if (stored)
    base::log::info(kSettingsChangesTarget, "Claude Code plugin discovery set to {}",
                    bool_text(enabled));
  return stored;
}

std::expected<RemoteApiConfig, AppError> remote_api_config(const webview::AppHandle* app) {
  auto token = get_or_create_remote_api_token();
  if (!token)
    return std::unexpected(std::move(token.error()));
  const auto* control = app != nullptr ? app->try_state<RemoteApiControl>() : nullptr;
  const std::uint16_t port = remote_api_port();
  return RemoteApiConfig{
      .enabled = read_bool_setting(kRemoteApiEnabledKey, kRemoteApiEnabledDefault),
      .port = port,
      .running = control != nullptr && control->is_running(),
      .token = std::move(*token),
      .base_url = "http://127.0.0.1:" + std::to_string(port),
  };
}

std::expected<Unit, AppError> set_remote_api_enabled(const webview::AppHandle* app, bool enabled) {
  auto stored = store_bool_setting(kRemoteApiEnabledKey, enabled);
  if (!stored)
    return stored;
  base::log::info(kSettingsChangesTarget, "Remote control API enabled set to {}",
                  bool_text(enabled));
  if (app != nullptr) {
    if (enabled)
      start_remote_api(*app);
    else
      stop_remote_api(*app);
  }
  return stored;
}

} // namespace desktop::settings
