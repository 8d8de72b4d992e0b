#include "desktop/commands/launch/dev_build_commands.hpp"

#include "desktop/context/managed_state.hpp"
#include "desktop/context/unit_result.hpp"
#include "desktop/launch/dev_build.hpp"
#include "desktop/launch/dev_build_state.hpp"

namespace desktop::commands::launch {

std::expected<desktop::launch::DevBuildOutcome, AppError>
build_dev_packages_command(const context::CommandContext& context, std::string project_id,
                           std::optional<std::string> profile) {
  return desktop::launch::build_dev_packages(desktop::launch::dev_build_reporter(context.app),
                                             project_id, profile.value_or("release"));
}

std::expected<std::string, AppError> get_dev_build_profile_command(const context::CommandContext&,
                                                                   std::string project_id) {
  return desktop::launch::get_dev_build_profile(project_id);
}

std::expected<Unit, AppError> set_dev_build_profile(const context::CommandContext&,
                                                    std::string project_id, std::string profile) {
  return context::to_unit(desktop::launch::store_dev_build_profile(project_id, profile));
}

std::expected<std::vector<std::string>, AppError>
list_debug_build_projects(const context::CommandContext&) {
  return desktop::launch::debug_build_project_ids();
}

std::expected<desktop::launch::DevBuildSnapshot, AppError>
dev_build_snapshot(const context::CommandContext& context) {
  auto buffer = context::managed_state<desktop::launch::DevBuildBuffer>(context);
  if (!buffer)
    return std::unexpected(std::move(buffer.error()));
  return (*buffer)->snapshot();
}

} // namespace desktop::commands::launch
