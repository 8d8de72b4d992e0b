#include "desktop/commands/project/project_scripts.hpp"

#include "desktop/context/managed_state.hpp"
#include "desktop/projects/project_scripts.hpp"

namespace desktop::commands {

std::expected<std::vector<packages::PackageScripts>, AppError>
get_project_scripts(const context::CommandContext&, std::string project_id) {
  return projects::get_project_scripts(project_id);
}

std::expected<packages::ScriptRunResult, AppError>
run_project_script(const context::CommandContext& context, std::string project_id,
                   std::string package_name, std::string script_name) {
  auto scripts = context::managed_state<packages::RunningScripts>(context);
  if (!scripts)
    return std::unexpected(std::move(scripts.error()));
  return projects::run_project_script(*context.app, **scripts, project_id, package_name,
                                      script_name);
}

std::expected<Unit, AppError> cancel_project_script(const context::CommandContext& context,
                                                    std::string project_id,
                                                    std::string package_name,
                                                    std::string script_name) {
  auto scripts = context::managed_state<packages::RunningScripts>(context);
  if (!scripts)
    return std::unexpected(std::move(scripts.error()));
  projects::cancel_project_script(*context.app, **scripts, project_id, package_name, script_name);
  return Unit{};
}

} // namespace desktop::commands
