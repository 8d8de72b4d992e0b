// The command that tells the front-end whether Claude Code looks installed on this machine.
#pragma once

#include <expected>

#include "desktop/context/command_context.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::commands {

// Never fails.
std::expected<bool, AppError>
get_claude_code_detected_command(const context::CommandContext& context);

} // namespace desktop::commands
