// Start at login: the operating system's own registration, made and removed through the
// start-at-login plugin. Nothing of it is kept in the database.
#pragma once

#include <expected>
#include <string>

#include "desktop/context/command_context.hpp"
#include "desktop/records/app_error.hpp"

namespace webview {
class AppHandle;
}

namespace desktop::commands {

// Registers the program to start at login; the plugin's error as text.
std::expected<void, std::string> enable_autostart(const webview::AppHandle& app);

// internal_error "Failed to check autostart status: {}".
std::expected<bool, AppError> get_autostart(const context::CommandContext& context);
// internal_error "Failed to enable autostart: {}" or "Failed to disable autostart: {}".
std::expected<Unit, AppError> set_autostart(const context::CommandContext& context, bool enabled);

} // namespace desktop::commands
