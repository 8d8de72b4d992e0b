// The view of a team project that prepare, launch and hython act on: the cached row brought up
// to the cloud service's current version, turned into a Project, with the user's unpublished
// draft laid over it. Neither the row nor the draft is changed by the overlay.
#pragma once

#include <expected>
#include <string_view>

#include "desktop/api/api_client.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/project.hpp"
#include "desktop/records/sync.hpp"
#include "desktop/records/team_draft.hpp"

namespace desktop::teams::sync {

// Checks the project's version against the service's version list (one request) and, when the
// cache is behind, fetches and caches the organization's whole list; then resolves the row with
// its draft. Needs the service: an action on a team project fails offline.
std::expected<Project, AppError> refresh_team_project_for_action(const api::ApiClient& api,
                                                                 std::string_view project_id,
                                                                 std::string_view org_slug);

// The cached row as a Project with the draft overlay applied. A draft that cannot be read or
// does not read as an overlay is logged and left out.
std::expected<Project, AppError> resolve_shared_project_with_draft(std::string_view project_id,
                                                                   std::string_view org_slug);

// The row's values, `organizationSlug` = `org_slug`, synced, no remote id or order, and the
// current time for the three times. A row without a Houdini version is refused.
std::expected<Project, AppError> project_from_cached_row(const SharedProjectCache& row,
                                                         std::string_view org_slug);

// Each field the overlay holds replaces the project's whole field; the others stay.
void apply_draft_overlay(Project& project, TeamProjectDraftOverlay overlay);

} // namespace desktop::teams::sync
