#include "desktop/commands/project/project_commands.hpp"

#include "desktop/api/api_client.hpp"
#include "desktop/auth/tray_refresh.hpp"
#include "desktop/context/managed_state.hpp"
#include "desktop/projects/crud.hpp"
#include "desktop/projects/sync_pull.hpp"
#include "desktop/projects/sync_push.hpp"

namespace desktop::commands::project {
namespace {

// The tray's rebuild where the shell registered one (no tray in tests and tools).
projects::TrayRebuild tray_of(const context::CommandContext& context) {
  const auto* tray = context.app != nullptr ? context.app->try_state<auth::TrayRefresh>() : nullptr;
  return tray != nullptr ? tray->rebuild : projects::TrayRebuild{};
}

std::expected<Unit, AppError> unit(std::expected<void, AppError> done) {
  if (!done)
    return std::unexpected(std::move(done.error()));
  return Unit{};
}

} // namespace

std::expected<std::vector<Project>, AppError> get_projects_command(const context::CommandContext&) {
  return projects::get_projects();
}

std::expected<Project, AppError> create_project_command(const context::CommandContext& context,
                                                        CreateProjectRequest request) {
  return projects::create_project(request, tray_of(context));
}

std::expected<Project, AppError> update_project_command(const context::CommandContext& context,
                                                        UpdateProjectRequest request) {
  return projects::update_project(request, tray_of(context));
}

std::expected<Unit, AppError> reorder_projects_command(const context::CommandContext& context,
                                                       std::vector<std::string> ordered_ids) {
  return unit(projects::reorder_projects(ordered_ids, tray_of(context)));
}

std::expected<Unit, AppError> delete_project_command(const context::CommandContext& context,
                                                     std::string id) {
  auto api = context::managed_state<api::ApiClient>(context);
  if (!api)
    return std::unexpected(std::move(api.error()));
  return unit(projects::delete_project(**api, id, tray_of(context)));
}

std::expected<std::vector<Project>, AppError>
sync_pull_projects_command(const context::CommandContext& context) {
  auto api = context::managed_state<api::ApiClient>(context);
  if (!api)
    return std::unexpected(std::move(api.error()));
  return projects::sync_pull_projects(**api);
}

std::expected<std::vector<Project>, AppError>
sync_push_projects_command(const context::CommandContext& context) {
  auto api = context::managed_state<api::ApiClient>(context);
  if (!api)
    return std::unexpected(std::move(api.error()));
  return projects::sync_push_projects(**api);
}

} // namespace desktop::commands::project
