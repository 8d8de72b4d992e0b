// The scripts of the packages installed in a project, run in the project's scope: listed for
// the project card's menu, started with "script-finished-event" at their end, and cancelled.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "desktop/packages/running_scripts.hpp"
#include "desktop/packages/scripts_types.hpp"
#include "desktop/records/app_error.hpp"

namespace webview {
class AppHandle;
}

namespace desktop::projects {

// One entry per installed package of the project folder that declares user-facing scripts,
// in the project's package order; empty for a project whose folder does not exist yet.
std::expected<std::vector<packages::PackageScripts>, AppError>
get_project_scripts(const std::string& project_id);

// `package_name` is the display name `get_project_scripts` lists (the package path and its
// slug are accepted too). The run is registered in `scripts`.
std::expected<packages::ScriptRunResult, AppError>
run_project_script(const webview::AppHandle& app, packages::RunningScripts& scripts,
                   const std::string& project_id, const std::string& package_name,
                   const std::string& script_name);

// Ends every registered run of that script; one "script-finished-event" without an exit code
// when any matched.
void cancel_project_script(const webview::AppHandle& app, packages::RunningScripts& scripts,
                           const std::string& project_id, const std::string& package_name,
                           const std::string& script_name);

} // namespace desktop::projects
