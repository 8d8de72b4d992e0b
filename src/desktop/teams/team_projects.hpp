// A team's projects on the cloud service: create, change, order and delete them, and list every
// team project the user can see across organizations. What the service answers is mirrored
// into the shared-project cache, so that lists, prepare and launch find it at once.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/api/api_client.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/team_draft.hpp"
#include "desktop/records/team_project.hpp"
#include "desktop/records/teams.hpp"

namespace desktop::teams {

// POST of the request; the answer with its team fields filled from the arguments, cached.
std::expected<TeamProject, AppError> team_create_project(const api::ApiClient& api,
                                                         std::string_view org_slug,
                                                         std::string_view team_slug,
                                                         std::string_view team_name,
                                                         const CreateTeamProjectRequest& request);
// PUT of the request's present fields; the answer filled and cached as on create.
std::expected<TeamProject, AppError>
team_update_project(const api::ApiClient& api, std::string_view org_slug,
                    std::string_view team_slug, std::string_view team_name,
                    std::string_view project_id, const UpdateTeamProjectRequest& request);
// POST {projectIds}; the order is then written into the cache (sort_order = position) in one
// transaction. A success answer needs no body.
std::expected<void, AppError> team_reorder_projects(const api::ApiClient& api,
                                                    std::string_view org_slug,
                                                    std::string_view team_slug,
                                                    const std::vector<std::string>& ordered_ids);
// DELETE; the cached row and any draft stay until the organization's next full sync.
std::expected<void, AppError> team_delete_project(const api::ApiClient& api,
                                                  std::string_view org_slug,
                                                  std::string_view team_slug,
                                                  std::string_view project_id);
// GET /v1/user/team-projects; each organization's projects are cached under its slug.
std::expected<std::vector<TeamProject>, AppError>
user_list_team_projects(const api::ApiClient& api);

} // namespace desktop::teams
