// Personal projects as they travel to and from the cloud service: the project as the service
// returns it, the paged list of the pull, and the push with its answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/codec/descriptor.hpp"
#include "desktop/records/project.hpp"

namespace desktop {

// 17 keys; none of the local-only ones (remoteId, sortOrder, syncStatus, ...).
struct ApiProject {
  std::string id; // becomes the local project's remoteId
  std::string name;
  std::optional<std::string> description;
  std::optional<std::string> houdini_version;
  std::optional<Platform> platform;
  std::optional<std::string> houdini_path;
  std::optional<std::string> scene_path;
  std::optional<std::string> hip_path;
  std::optional<EnvVars> env_vars;
  std::optional<EnvVarMethods> env_var_methods;
  std::optional<std::vector<std::string>> package_ids;
  std::optional<std::string> banner_url;
  std::optional<std::string> splash_url;
  std::optional<bool> include_default_package;
  std::optional<std::string> user_id;
  std::optional<std::string> created_at; // the service's notation, not parsed
  std::optional<std::string> updated_at;
};

// One page of GET /v1/user/projects?page=..&limit=..
struct ApiProjectListResponse {
  std::vector<ApiProject> projects;
  std::optional<std::int64_t> total;
  std::optional<std::int64_t> page;
  std::optional<std::int64_t> limit;
  std::optional<std::int64_t> total_pages;
};

// One pushed project; every key but `name` is left out when it holds no value.
struct ApiProjectSyncItem {
  std::string name;
  std::optional<std::string> description;
  std::optional<std::string> houdini_version;
  std::optional<Platform> platform;
  std::optional<std::string> houdini_path;
  std::optional<std::string> scene_path;
  std::optional<std::string> hip_path;
  std::optional<EnvVars> env_vars;
  std::optional<EnvVarMethods> env_var_methods;
  std::optional<std::vector<std::string>> package_ids;
  std::optional<std::string> banner_url;
  std::optional<std::string> splash_url;
  std::optional<bool> include_default_package;
};

// The body of the push (PUT /v1/user/projects).
struct ApiProjectSyncRequest {
  std::vector<ApiProjectSyncItem> projects;
  bool replace_all = false;
};

struct ApiProjectSyncResponse {
  std::vector<ApiProject> projects;
  std::optional<std::int64_t> count;
};

const base::codec::RecordDesc& describe(base::codec::Tag<ApiProject>);
const base::codec::RecordDesc& describe(base::codec::Tag<ApiProjectListResponse>);
const base::codec::RecordDesc& describe(base::codec::Tag<ApiProjectSyncItem>);
const base::codec::RecordDesc& describe(base::codec::Tag<ApiProjectSyncRequest>);
const base::codec::RecordDesc& describe(base::codec::Tag<ApiProjectSyncResponse>);

} // namespace desktop
