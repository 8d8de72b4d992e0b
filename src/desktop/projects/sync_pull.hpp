// The pull of the signed-in user's personal projects from the cloud service: pending deletes
// first, then the service's list page by page, each project merged into the local table
// (unpushed local edits win; projects whose delete is still pending are not brought back).
#pragma once

#include <cstddef>
#include <expected>
#include <vector>

#include "desktop/api/api_client.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/project.hpp"

namespace desktop::projects {

inline constexpr std::size_t kPullPageSize = 100;
// A service that ignores `page` would otherwise be asked for ever.
inline constexpr std::size_t kPullPageLimit = 10'000;

// The project list as get_projects gives it, after the pull.
std::expected<std::vector<Project>, AppError> sync_pull_projects(const api::ApiClient& api);

} // namespace desktop::projects
