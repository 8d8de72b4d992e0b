#include "desktop/commands/settings/open_folders_commands.hpp"

#include "desktop/settings/open_folders.hpp"

namespace desktop::commands {

std::expected<Unit, AppError> open_logs_dir(const context::CommandContext&) {
  return settings::open_logs_dir();
}

std::expected<Unit, AppError> open_path(const context::CommandContext&, std::string path) {
  return settings::open_path(path);
}

} // namespace desktop::commands
