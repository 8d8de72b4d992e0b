#include "desktop/teams/team_members.hpp"

#include "desktop/api/json_response.hpp"
#include "desktop/records/team_members.hpp"
#include "desktop/teams/team_paths.hpp"

namespace desktop::teams {

using api::Method;

std::expected<TeamMember, AppError> team_add_member(const api::ApiClient& api,
                                                    std::string_view org_slug,
                                                    std::string_view team_slug,
                                                    const AddTeamMemberRequest& request) {
  auto path = team_path(org_slug, team_slug);
  if (!path)
    return std::unexpected(std::move(path.error()));
  *path += "/members";
  auto answer = api::api_post<ApiTeamMember>(api, *path, request);
  if (!answer)
    return std::unexpected(std::move(answer.error()));
  return flatten_team_member(std::move(*answer));
}

std::expected<void, AppError>
team_update_member(const api::ApiClient& api, std::string_view org_slug, std::string_view team_slug,
                   std::string_view user_id, const UpdateTeamMemberRequest& request) {
  auto path = team_member_path(org_slug, team_slug, user_id);
  if (!path)
    return std::unexpected(std::move(path.error()));
  auto answer = api::send_authed_json(api, Method::Put, *path, request);
  if (!answer)
    return std::unexpected(std::move(answer.error()));
  return {};
}

std::expected<void, AppError> team_remove_member(const api::ApiClient& api,
                                                 std::string_view org_slug,
                                                 std::string_view team_slug,
                                                 std::string_view user_id) {
  auto path = team_member_path(org_slug, team_slug, user_id);
  if (!path)
    return std::unexpected(std::move(path.error()));
  return api::api_delete(api, *path);
}

} // namespace desktop::teams
