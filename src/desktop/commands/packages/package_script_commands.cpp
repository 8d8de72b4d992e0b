#include "desktop/commands/packages/package_script_commands.hpp"

#include "desktop/context/managed_state.hpp"
#include "desktop/packages/get_package_scripts.hpp"
#include "desktop/packages/package_script_runs.hpp"

namespace desktop::commands {

std::expected<packages::ScriptRunResult, AppError>
run_package_script(const context::CommandContext& context, packages::PackageScriptsSource source,
                   std::string script_name) {
  auto scripts = context::managed_state<packages::RunningScripts>(context);
  if (!scripts)
    return std::unexpected(std::move(scripts.error()));
  return packages::run_package_script(*context.app, **scripts, source, script_name);
}

std::expected<Unit, AppError> cancel_package_script(const context::CommandContext& context,
                                                    packages::PackageScriptsSource source,
                                                    std::string script_name) {
  auto scripts = context::managed_state<packages::RunningScripts>(context);
  if (!scripts)
    return std::unexpected(std::move(scripts.error()));
  packages::cancel_package_script(*context.app, **scripts, source, script_name);
  return Unit{};
}

std::expected<packages::PackageScripts, AppError>
get_package_scripts(const context::CommandContext&, packages::PackageScriptsSource source) {
  return packages::read_package_scripts(source);
}

std::expected<packages::BfSetupResult, AppError>
package_run_bf_setup(const context::CommandContext&, packages::PackageScriptsSource source) {
  return packages::run_bf_setup(source);
}

} // namespace desktop::commands
