// The switches the settings view changes, each change stored and logged, and the remote-control
// API's settings as that view shows them.
#pragma once

#include <expected>
#include <string_view>

#include "desktop/records/app_error.hpp"
#include "desktop/records/unit.hpp"
#include "desktop/settings/settings_types.hpp"

namespace webview {
class AppHandle;
}

namespace desktop::settings {

// Where every change made from the settings view is logged.
inline constexpr std::string_view kSettingsChangesTarget =
    "brackenfold_desktop_lib::commands::settings";

inline std::string_view bool_text(bool value) {
  return value ? "true" : "false";
}

std::expected<Unit, AppError> set_remote_session_compat(bool enabled);
std::expected<Unit, AppError> set_claude_plugins_discovery(bool enabled);

// The switch (default on), the fixed port and its base URL, the token (made on first use) and
// whether a listener runs (never without an application).
std::expected<RemoteApiConfig, AppError> remote_api_config(const webview::AppHandle* app);
// Stores the switch, then starts or stops the API's server to match when an application runs.
std::expected<Unit, AppError> set_remote_api_enabled(const webview::AppHandle* app, bool enabled);

} // namespace desktop::settings
