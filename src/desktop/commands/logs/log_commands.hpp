// The log commands: the application log's tail for the log viewer, and an error report.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "desktop/context/command_context.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::commands {

// The last `max_bytes` (or 256 KiB) of brackenfold.log as text.
std::expected<std::string, AppError> read_app_log(const context::CommandContext& context,
                                                  std::optional<std::uint32_t> max_bytes);

// The full path of the report written.
std::expected<std::string, AppError> create_error_report(const context::CommandContext& context);

} // namespace desktop::commands
