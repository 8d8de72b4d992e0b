// The one-shot notice of a database recovery: read once by the front-end, then gone.
#pragma once

#include <expected>
#include <optional>

#include <nlohmann/json.hpp>

#include "desktop/context/command_context.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::commands {

// `take_recovery_notice`: none when no recovery happened; otherwise the stored notice
// {at, quarantineDir, reason}, whose key is deleted on the way. A stored text that is not JSON
// is internal_error "Stored recovery notice is not valid JSON: {}" and stays stored.
std::expected<std::optional<nlohmann::json>, AppError>
take_recovery_notice(const context::CommandContext& context);

} // namespace desktop::commands
