// The per-machine Houdini edition of each project, as the launch settings show them.
#pragma once

#include <expected>
#include <map>
#include <string>

#include "desktop/context/command_context.hpp"
#include "desktop/db/launch_editions.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::commands::houdini {

// Stores the project's edition on this machine; "auto" removes the stored choice.
std::expected<Unit, AppError> set_project_houdini_edition(const context::CommandContext& context,
                                                          std::string project_id,
                                                          db::HoudiniEdition edition);

// Every overridden edition by target id; projects on "auto" are absent.
std::expected<std::map<std::string, db::HoudiniEdition>, AppError>
list_project_houdini_editions(const context::CommandContext& context);

} // namespace desktop::commands::houdini
