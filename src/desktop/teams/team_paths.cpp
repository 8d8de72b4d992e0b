#include "desktop/teams/team_paths.hpp"

#include "desktop/api/path_segment.hpp"

namespace desktop::teams {
namespace {

// `base` followed by "/" and `value` as one segment.
std::expected<std::string, AppError> child(std::expected<std::string, AppError> base,
                                           std::string_view tail, std::string_view value,
                                           std::string_view what) {
  if (!base)
    return base;
  auto segment = api::path_segment(value, what);
  if (!segment)
    return std::unexpected(std::move(segment.error()));
  return *base + std::string(tail) + *segment;
}

} // namespace

std::expected<std::string, AppError> org_teams_path(std::string_view org_slug) {
  auto org = child(std::string("/v1/organizations"), "/", org_slug, "Organization slug");
  if (!org)
    return org;
  return *org + "/teams";
}

std::expected<std::string, AppError> team_path(std::string_view org_slug,
                                               std::string_view team_slug) {
  return child(org_teams_path(org_slug), "/", team_slug, "Team slug");
}

std::expected<std::string, AppError>
team_member_path(std::string_view org_slug, std::string_view team_slug, std::string_view user_id) {
  return child(team_path(org_slug, team_slug), "/members/", user_id, "User id");
}

std::expected<std::string, AppError> team_project_path(std::string_view org_slug,
                                                       std::string_view team_slug,
                                                       std::string_view project_id) {
  return child(team_path(org_slug, team_slug), "/projects/", project_id, "Project id");
}

} // namespace desktop::teams
