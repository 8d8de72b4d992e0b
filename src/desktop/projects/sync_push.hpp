// The push of the signed-in user's personal projects to the cloud service: pending deletes
// first, then every unpushed project in chunks of 100, each paired with the service's answer
// and marked synced, then the service rows that renames left behind are retired.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "desktop/api/api_client.hpp"
#include "desktop/records/api_project.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/project.hpp"

namespace desktop::projects {

inline constexpr std::size_t kPushChunkSize = 100;

ApiProjectSyncItem project_to_push_record(const Project& project);

struct RemoteIdMatch {
  std::vector<std::pair<std::string, std::string>> pairs; // (local id, remote id)
  std::vector<std::string> unmatched;                     // local ids
};

// Each pushed row takes at most one answer project: by its remote id first, else by its exact
// name; an answer id is given out once.
RemoteIdMatch match_remote_ids_to_local_projects(const std::vector<Project>& pushed,
                                                 const std::vector<ApiProject>& answered);

// The project list as get_projects gives it, after the push.
std::expected<std::vector<Project>, AppError> sync_push_projects(const api::ApiClient& api);

} // namespace desktop::projects
