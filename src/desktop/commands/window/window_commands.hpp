// The main window's commands: its placement saved before an update, and the close-to-tray flag.
#pragma once

#include <expected>

#include "desktop/context/command_context.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::commands {

// The window-state file and the placement record, at once. Never fails.
std::expected<Unit, AppError> save_window_placement(const context::CommandContext& context);

std::expected<bool, AppError> get_minimize_to_tray(const context::CommandContext& context);
std::expected<Unit, AppError> set_minimize_to_tray(const context::CommandContext& context,
                                                   bool enabled);

} // namespace desktop::commands
