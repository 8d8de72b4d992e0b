#include "desktop/commands/project/readiness_commands.hpp"

#include "desktop/commands/houdini/sidefx_state.hpp"
#include "desktop/context/unit_result.hpp"
#include "desktop/prepare/preparation_progress.hpp"
#include "desktop/prepare/prepare_project.hpp"
#include "desktop/projects/verify_packages.hpp"

namespace desktop::commands::project {

std::expected<projects::PackageVerifyReport, AppError>
verify_project_packages(const context::CommandContext&, std::vector<std::string> package_specs,
                        std::optional<std::string> target_id) {
  return projects::verify_package_specs(package_specs, target_id);
}

std::expected<Unit, AppError> prepare_project_command(const context::CommandContext& context,
                                                      std::string project_id) {
  auto state = sidefx_state(context);
  if (!state)
    return std::unexpected(std::move(state.error()));
  return context::to_unit(
      desktop::prepare::prepare_project(*state->api, *state->downloads, project_id,
                                        desktop::prepare::preparation_events_to(context.app)));
}

} // namespace desktop::commands::project
