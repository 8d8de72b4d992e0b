#include "desktop/teams/teams.hpp"

#include "desktop/api/cloud_reads.hpp"
#include "desktop/api/json_response.hpp"
#include "desktop/records/team_members.hpp"
#include "desktop/teams/cache_mirror.hpp"
#include "desktop/teams/team_paths.hpp"

namespace desktop::teams {

using api::Method;

std::expected<std::vector<Team>, AppError> team_list(const api::ApiClient& api,
                                                     std::string_view org_slug) {
  auto path = org_teams_path(org_slug);
  if (!path)
    return std::unexpected(std::move(path.error()));
  auto answer = api::api_get<TeamsResponse>(api, *path);
  if (!answer)
    return std::unexpected(std::move(answer.error()));
  return std::move(answer->teams);
}

std::expected<std::vector<TeamProject>, AppError> team_list_my_projects(const api::ApiClient& api,
                                                                        std::string_view org_slug) {
  // Checks the slug; the list's path is the shared one of every team-project read.
  if (auto path = org_teams_path(org_slug); !path)
    return std::unexpected(std::move(path.error()));
  auto answer = api::fetch_team_projects(api, api::org_team_projects_path(org_slug));
  if (!answer)
    return std::unexpected(std::move(answer.error()));
  mirror_team_projects_to_cache(answer->projects, org_slug, "team_list_my_projects");
  return std::move(answer->projects);
}

std::expected<Team, AppError> team_create(const api::ApiClient& api, std::string_view org_slug,
                                          const CreateTeamRequest& request) {
  auto path = org_teams_path(org_slug);
  if (!path)
    return std::unexpected(std::move(path.error()));
  auto answer = api::send_authed_json(api, Method::Post, *path, request);
  if (!answer)
    return std::unexpected(std::move(answer.error()));
  return api::read_team_response(*answer, Method::Post, *path);
}

std::expected<Team, AppError> team_update(const api::ApiClient& api, std::string_view org_slug,
                                          std::string_view team_slug,
                                          const UpdateTeamRequest& request) {
  auto path = team_path(org_slug, team_slug);
  if (!path)
    return std::unexpected(std::move(path.error()));
  auto answer = api::send_authed_json(api, Method::Put, *path, request);
  if (!answer)
    return std::unexpected(std::move(answer.error()));
  return api::read_team_response(*answer, Method::Put, *path);
}

std::expected<void, AppError> team_delete(const api::ApiClient& api, std::string_view org_slug,
                                          std::string_view team_slug) {
  auto path = team_path(org_slug, team_slug);
  if (!path)
    return std::unexpected(std::move(path.error()));
  return api::api_delete(api, *path);
}

std::expected<TeamMembersWithAvailable, AppError> team_list_members(const api::ApiClient& api,
                                                                    std::string_view org_slug,
                                                                    std::string_view team_slug) {
  auto path = team_path(org_slug, team_slug);
  if (!path)
    return std::unexpected(std::move(path.error()));
  auto answer =
      api::api_get<TeamMembersWithAvailableResponse>(api, *path + "/members?include=available");
  if (!answer)
    return std::unexpected(std::move(answer.error()));
  return flatten_team_members(std::move(*answer));
}

} // namespace desktop::teams
