// Keeping the shared-project cache in step with the team projects a command has just received
// from the cloud service. A failure here is only logged: the command that received the projects
// still answers with them.
#pragma once

#include <string_view>
#include <vector>

#include "desktop/records/team_project.hpp"

namespace desktop::teams {

// The service's create and update answers name the team only by its internal id: an absent
// `teamSlug` or `teamName` takes the caller's value; a value the service sent stays.
void fill_team_project_team_fields(TeamProject& project, std::string_view team_slug,
                                   std::string_view team_name);

// Upserts `projects` into shared_project_cache under `org_slug` (the organization whose endpoint
// produced them). Nothing happens for an empty list; failures are warnings that begin with
// `label`, the calling command's name.
void mirror_team_projects_to_cache(const std::vector<TeamProject>& projects,
                                   std::string_view org_slug, std::string_view label);

} // namespace desktop::teams
