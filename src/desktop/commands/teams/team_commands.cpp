#include "desktop/commands/teams/team_commands.hpp"

#include "desktop/context/api_command.hpp"
#include "desktop/teams/team_members.hpp"
#include "desktop/teams/team_projects.hpp"
#include "desktop/teams/teams.hpp"

namespace desktop::commands::teams {
namespace {

using api::ApiClient;

// A body without a result answers null.
std::expected<Unit, AppError> as_unit(std::expected<void, AppError> done) {
  if (!done)
    return std::unexpected(std::move(done.error()));
  return Unit{};
}

} // namespace

std::expected<std::vector<Team>, AppError> team_list_command(const context::CommandContext& context,
                                                             std::string org_slug) {
  return context::with_api(
      context, [&](const ApiClient& api) { return desktop::teams::team_list(api, org_slug); });
}

std::expected<std::vector<TeamProject>, AppError>
team_list_my_projects_command(const context::CommandContext& context, std::string org_slug) {
  return context::with_api(context, [&](const ApiClient& api) {
    return desktop::teams::team_list_my_projects(api, org_slug);
  });
}

std::expected<std::vector<TeamProject>, AppError>
user_list_team_projects_command(const context::CommandContext& context) {
  return context::with_api(
      context, [](const ApiClient& api) { return desktop::teams::user_list_team_projects(api); });
}

std::expected<Team, AppError> team_create_command(const context::CommandContext& context,
                                                  std::string org_slug, CreateTeamRequest request) {
  return context::with_api(context, [&](const ApiClient& api) {
    return desktop::teams::team_create(api, org_slug, request);
  });
}

std::expected<Team, AppError> team_update_command(const context::CommandContext& context,
                                                  std::string org_slug, std::string team_slug,
                                                  UpdateTeamRequest request) {
  return context::with_api(context, [&](const ApiClient& api) {
    return desktop::teams::team_update(api, org_slug, team_slug, request);
  });
}

std::expected<Unit, AppError> team_delete_command(const context::CommandContext& context,
                                                  std::string org_slug, std::string team_slug) {
  return context::with_api(context, [&](const ApiClient& api) {
    return as_unit(desktop::teams::team_delete(api, org_slug, team_slug));
  });
}

std::expected<TeamMembersWithAvailable, AppError>
team_list_members_command(const context::CommandContext& context, std::string org_slug,
                          std::string team_slug) {
  return context::with_api(context, [&](const ApiClient& api) {
    return desktop::teams::team_list_members(api, org_slug, team_slug);
  });
}

std::expected<TeamMember, AppError> team_add_member_command(const context::CommandContext& context,
                                                            std::string org_slug,
                                                            std::string team_slug,
                                                            AddTeamMemberRequest request) {
  return context::with_api(context, [&](const ApiClient& api) {
    return desktop::teams::team_add_member(api, org_slug, team_slug, request);
  });
}

std::expected<Unit, AppError> team_update_member_command(const context::CommandContext& context,
                                                         std::string org_slug,
                                                         std::string team_slug, std::string user_id,
                                                         UpdateTeamMemberRequest request) {
  return context::with_api(context, [&](const ApiClient& api) {
    return as_unit(desktop::teams::team_update_member(api, org_slug, team_slug, user_id, request));
  });
}

std::expected<Unit, AppError> team_remove_member_command(const context::CommandContext& context,
                                                         std::string org_slug,
                                                         std::string team_slug,
                                                         std::string user_id) {
  return context::with_api(context, [&](const ApiClient& api) {
    return as_unit(desktop::teams::team_remove_member(api, org_slug, team_slug, user_id));
  });
}

std::expected<TeamProject, AppError>
team_create_project_command(const context::CommandContext& context, std::string org_slug,
                            std::string team_slug, std::string team_name,
                            CreateTeamProjectRequest request) {
  return context::with_api(context, [&](const ApiClient& api) {
    return desktop::teams::team_create_project(api, org_slug, team_slug, team_name, request);
  });
}

std::expected<TeamProject, AppError>
team_update_project_command(const context::CommandContext& context, std::string org_slug,
                            std::string team_slug, std::string team_name, std::string project_id,
                            UpdateTeamProjectRequest request) {
  return context::with_api(context, [&](const ApiClient& api) {
    return desktop::teams::team_update_project(api, org_slug, team_slug, team_name, project_id,
                                               request);
  });
}

std::expected<Unit, AppError> team_reorder_projects_command(const context::CommandContext& context,
                                                            std::string org_slug,
                                                            std::string team_slug,
                                                            std::vector<std::string> ordered_ids) {
  return context::with_api(context, [&](const ApiClient& api) {
    return as_unit(desktop::teams::team_reorder_projects(api, org_slug, team_slug, ordered_ids));
  });
}

std::expected<Unit, AppError> team_delete_project_command(const context::CommandContext& context,
                                                          std::string org_slug,
                                                          std::string team_slug,
                                                          std::string project_id) {
  return context::with_api(context, [&](const ApiClient& api) {
    return as_unit(desktop::teams::team_delete_project(api, org_slug, team_slug, project_id));
  });
}

} // namespace desktop::commands::teams
