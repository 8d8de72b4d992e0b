// The scripts of the packages installed in a project, run in the project's scope: listed for
// the project card's menu, started with "script-finished-event" at their end, and cancelled.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "desktop/context/command_context.hpp"
#include "desktop/packages/scripts_types.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::commands {

// One entry per installed package of the project folder that declares user-facing scripts,
// in the project's package order; empty for a project whose folder does not exist yet.
std::expected<std::vector<packages::PackageScripts>, AppError>
get_project_scripts(const context::CommandContext& context, std::string project_id);

// `package_name` is the display name `get_project_scripts` lists (the package path and its
// slug are accepted too).
std::expected<packages::ScriptRunResult, AppError>
run_project_script(const context::CommandContext& context, std::string project_id,
                   std::string package_name, std::string script_name);

// Ends every registered run of that script; one "script-finished-event" without an exit code
// when any matched.
std::expected<Unit, AppError> cancel_project_script(const context::CommandContext& context,
                                                    std::string project_id,
                                                    std::string package_name,
                                                    std::string script_name);

} // namespace desktop::commands
