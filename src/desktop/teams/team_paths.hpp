// The request paths of the team commands, each slug and id inserted as one encoded segment.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "desktop/records/app_error.hpp"

namespace desktop::teams {

// /v1/organizations/{org}/teams
std::expected<std::string, AppError> org_teams_path(std::string_view org_slug);
// /v1/organizations/{org}/teams/{team}
std::expected<std::string, AppError> team_path(std::string_view org_slug,
                                               std::string_view team_slug);
// /v1/organizations/{org}/teams/{team}/members/{user}
std::expected<std::string, AppError>
team_member_path(std::string_view org_slug, std::string_view team_slug, std::string_view user_id);
// /v1/organizations/{org}/teams/{team}/projects/{project}
std::expected<std::string, AppError> team_project_path(std::string_view org_slug,
                                                       std::string_view team_slug,
                                                       std::string_view project_id);

} // namespace desktop::teams
