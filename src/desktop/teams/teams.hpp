// The teams of one organization on the cloud service: list, create, change and delete them, list
// a team's members beside the organization members who could join, and list the team projects
// the user can see (mirrored into the shared-project cache).
#pragma once

#include <expected>
#include <string_view>
#include <vector>

#include "desktop/api/api_client.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/team_project.hpp"
#include "desktop/records/teams.hpp"

namespace desktop::teams {

std::expected<std::vector<Team>, AppError> team_list(const api::ApiClient& api,
                                                     std::string_view org_slug);
// The list as the service sends it; the cache receives it under `org_slug`.
std::expected<std::vector<TeamProject>, AppError> team_list_my_projects(const api::ApiClient& api,
                                                                        std::string_view org_slug);
std::expected<Team, AppError> team_create(const api::ApiClient& api, std::string_view org_slug,
                                          const CreateTeamRequest& request);
std::expected<Team, AppError> team_update(const api::ApiClient& api, std::string_view org_slug,
                                          std::string_view team_slug,
                                          const UpdateTeamRequest& request);
std::expected<void, AppError> team_delete(const api::ApiClient& api, std::string_view org_slug,
                                          std::string_view team_slug);
// One request (`?include=available`), both lists flattened in the service's order.
std::expected<TeamMembersWithAvailable, AppError>
team_list_members(const api::ApiClient& api, std::string_view org_slug, std::string_view team_slug);

} // namespace desktop::teams
