// Changing a team's membership on the cloud service: add an organization member with a role,
// change a member's role, remove a member. Nothing is kept locally.
#pragma once

#include <expected>
#include <string_view>

#include "desktop/api/api_client.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/teams.hpp"

namespace desktop::teams {

// The body is {userId, role}; the service's member entry comes back flattened.
std::expected<TeamMember, AppError> team_add_member(const api::ApiClient& api,
                                                    std::string_view org_slug,
                                                    std::string_view team_slug,
                                                    const AddTeamMemberRequest& request);
// The body is {role}; whatever a success answer holds is not read.
std::expected<void, AppError>
team_update_member(const api::ApiClient& api, std::string_view org_slug, std::string_view team_slug,
                   std::string_view user_id, const UpdateTeamMemberRequest& request);
std::expected<void, AppError> team_remove_member(const api::ApiClient& api,
                                                 std::string_view org_slug,
                                                 std::string_view team_slug,
                                                 std::string_view user_id);

} // namespace desktop::teams
