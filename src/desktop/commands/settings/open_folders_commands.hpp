// The commands that show the application's own files to the user.
#pragma once

#include <expected>
#include <string>

#include "desktop/context/command_context.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::commands {

std::expected<Unit, AppError> open_logs_dir(const context::CommandContext& context);
std::expected<Unit, AppError> open_path(const context::CommandContext& context, std::string path);

} // namespace desktop::commands
