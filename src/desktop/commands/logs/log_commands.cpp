#include "desktop/commands/logs/log_commands.hpp"

#include "desktop/logs/error_report.hpp"
#include "desktop/logs/log_tail.hpp"

namespace desktop::commands {

std::expected<std::string, AppError> read_app_log(const context::CommandContext&,
                                                  std::optional<std::uint32_t> max_bytes) {
  return desktop::logs::read_app_log_tail(max_bytes);
}

std::expected<std::string, AppError> create_error_report(const context::CommandContext&) {
  return desktop::logs::write_error_report();
}

} // namespace desktop::commands
