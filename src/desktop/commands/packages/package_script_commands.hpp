// The package-script commands: list a package's scripts, start a script of a package named by its
// source and report its end, cancel every run of one script, and run the package's `bf_setup` hook.
#pragma once

#include <expected>
#include <string>

#include "desktop/context/command_context.hpp"
#include "desktop/packages/bf_setup_result.hpp"
#include "desktop/packages/package_script_types.hpp"
#include "desktop/packages/scripts_types.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::commands {

// The package's display name, version and the scripts the user may start.
std::expected<packages::PackageScripts, AppError>
get_package_scripts(const context::CommandContext& context, packages::PackageScriptsSource source);

// Starts the script, registers it and returns at once; "package-script-finished-event"
// follows when it ends.
std::expected<packages::ScriptRunResult, AppError>
run_package_script(const context::CommandContext& context, packages::PackageScriptsSource source,
                   std::string script_name);

// Ends every registered run of that source's script; one "package-script-finished-event"
// without an exit code when any matched.
std::expected<Unit, AppError> cancel_package_script(const context::CommandContext& context,
                                                    packages::PackageScriptsSource source,
                                                    std::string script_name);

// The variables the package's `bf_setup` hook prints.
std::expected<packages::BfSetupResult, AppError>
package_run_bf_setup(const context::CommandContext& context, packages::PackageScriptsSource source);

} // namespace desktop::commands
