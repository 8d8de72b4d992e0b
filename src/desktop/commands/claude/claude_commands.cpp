#include "desktop/commands/claude/claude_commands.hpp"

#include "desktop/claude/claude_detection.hpp"

namespace desktop::commands {

std::expected<bool, AppError> get_claude_code_detected_command(const context::CommandContext&) {
  return desktop::claude::get_claude_code_detected();
}

} // namespace desktop::commands
