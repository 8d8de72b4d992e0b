// The command-table handlers of the personal-project commands and their cloud sync: the
// application's managed state (the cloud client, the tray) taken from the context, the bodies
// in crud and sync/.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "desktop/context/command_context.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/project.hpp"

namespace desktop::commands::project {

std::expected<std::vector<Project>, AppError>
get_projects_command(const context::CommandContext& context);
std::expected<Project, AppError> create_project_command(const context::CommandContext& context,
                                                        CreateProjectRequest request);
std::expected<Project, AppError> update_project_command(const context::CommandContext& context,
                                                        UpdateProjectRequest request);
std::expected<Unit, AppError> reorder_projects_command(const context::CommandContext& context,
                                                       std::vector<std::string> ordered_ids);
std::expected<Unit, AppError> delete_project_command(const context::CommandContext& context,
                                                     std::string id);
std::expected<std::vector<Project>, AppError>
sync_pull_projects_command(const context::CommandContext& context);
std::expected<std::vector<Project>, AppError>
sync_push_projects_command(const context::CommandContext& context);

} // namespace desktop::commands::project
