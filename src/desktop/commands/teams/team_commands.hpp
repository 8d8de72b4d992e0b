// The team commands as the command table serves them: the managed ApiClient from the context,
// the body of teams, team_members or team_projects, and null for a command without a result.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "desktop/context/command_context.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/team_draft.hpp"
#include "desktop/records/team_project.hpp"
#include "desktop/records/teams.hpp"

namespace desktop::commands::teams {

std::expected<std::vector<Team>, AppError> team_list_command(const context::CommandContext& context,
                                                             std::string org_slug);
std::expected<std::vector<TeamProject>, AppError>
team_list_my_projects_command(const context::CommandContext& context, std::string org_slug);
std::expected<std::vector<TeamProject>, AppError>
user_list_team_projects_command(const context::CommandContext& context);
std::expected<Team, AppError> team_create_command(const context::CommandContext& context,
                                                  std::string org_slug, CreateTeamRequest request);
std::expected<Team, AppError> team_update_command(const context::CommandContext& context,
                                                  std::string org_slug, std::string team_slug,
                                                  UpdateTeamRequest request);
std::expected<Unit, AppError> team_delete_command(const context::CommandContext& context,
                                                  std::string org_slug, std::string team_slug);
std::expected<TeamMembersWithAvailable, AppError>
team_list_members_command(const context::CommandContext& context, std::string org_slug,
                          std::string team_slug);
std::expected<TeamMember, AppError> team_add_member_command(const context::CommandContext& context,
                                                            std::string org_slug,
                                                            std::string team_slug,
                                                            AddTeamMemberRequest request);
std::expected<Unit, AppError> team_update_member_command(const context::CommandContext& context,
                                                         std::string org_slug,
                                                         std::string team_slug, std::string user_id,
                                                         UpdateTeamMemberRequest request);
std::expected<Unit, AppError> team_remove_member_command(const context::CommandContext& context,
                                                         std::string org_slug,
                                                         std::string team_slug,
                                                         std::string user_id);
std::expected<TeamProject, AppError>
team_create_project_command(const context::CommandContext& context, std::string org_slug,
                            std::string team_slug, std::string team_name,
                            CreateTeamProjectRequest request);
std::expected<TeamProject, AppError>
team_update_project_command(const context::CommandContext& context, std::string org_slug,
                            std::string team_slug, std::string team_name, std::string project_id,
                            UpdateTeamProjectRequest request);
std::expected<Unit, AppError> team_reorder_projects_command(const context::CommandContext& context,
                                                            std::string org_slug,
                                                            std::string team_slug,
                                                            std::vector<std::string> ordered_ids);
std::expected<Unit, AppError> team_delete_project_command(const context::CommandContext& context,
                                                          std::string org_slug,
                                                          std::string team_slug,
                                                          std::string project_id);

} // namespace desktop::commands::teams
