// Errors the front-end met, kept in the application log beside the native ones.
#pragma once

#include <string>

#include "desktop/context/command_context.hpp"
#include "desktop/settings/settings_types.hpp"

namespace desktop::commands {

// The log line of a front-end error: "{title}: {message}", with " | context={json}" added when
// the context is present and not null.
std::string frontend_error_line(const settings::FrontendError& error);

// `report_frontend_error`: writes the line at error level under the target "frontend". Best
// effort; it never fails.
void report_frontend_error(const context::CommandContext& context, settings::FrontendError error);

} // namespace desktop::commands
