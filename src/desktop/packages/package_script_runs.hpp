// The runs of a package's user scripts, the package named by its source: started and reported
// at their end, every run of one script cancelled, and the package's `bf_setup` hook run.
#pragma once

#include <expected>
#include <string>

#include "desktop/packages/bf_setup_result.hpp"
#include "desktop/packages/package_script_types.hpp"
#include "desktop/packages/running_scripts.hpp"
#include "desktop/packages/scripts_types.hpp"
#include "desktop/records/app_error.hpp"
namespace webview {
class AppHandle;
}

namespace desktop::packages {

// "path:{path}" or "inst:{name}@{version}", as sent.
std::string script_source_key(const PackageScriptsSource& source);

// Starts the script, registers it in `scripts` and returns at once;
// "package-script-finished-event" follows when it ends.
std::expected<ScriptRunResult, AppError> run_package_script(const webview::AppHandle& app,
                                                            RunningScripts& scripts,
                                                            const PackageScriptsSource& source,
                                                            const std::string& script_name);

// Ends every registered run of that source's script; one "package-script-finished-event"
// without an exit code when any matched.
void cancel_package_script(const webview::AppHandle& app, RunningScripts& scripts,
                           const PackageScriptsSource& source, const std::string& script_name);

// The variables the package's `bf_setup` hook prints.
std::expected<BfSetupResult, AppError> run_bf_setup(const PackageScriptsSource& source);

} // namespace desktop::packages
