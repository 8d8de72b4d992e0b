// A team project as the cloud service returns it, the list bodies that carry team projects,
// and the version stamps the shared-project sync compares with its cache.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/codec/descriptor.hpp"
#include "desktop/records/project.hpp"

namespace desktop {

struct TeamProject {
  std::string id;
  std::string name;
  std::optional<std::string> description;
  std::optional<std::string> team_name;
  std::optional<std::string> team_slug;
  std::optional<std::string> organization_slug;
  std::optional<std::string> organization_name;
  std::optional<std::string> houdini_version;
  std::optional<Platform> platform;
  std::optional<std::string> houdini_path;
  std::optional<std::string> scene_path;
  std::optional<std::string> hip_path;
  std::optional<EnvVars> env_vars;
  std::optional<EnvVarMethods> env_var_methods;
  std::optional<std::vector<std::string>> package_ids;
  std::vector<std::string> disabled_package_ids;
  std::vector<std::string> disabled_env_vars;
  std::optional<std::string> banner_url;
  std::optional<std::string> splash_url;
  std::optional<bool> include_default_package;
  std::int32_t version = 0;
  std::optional<std::int32_t> sort_order;
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;

  bool operator==(const TeamProject&) const = default;
};

struct TeamProjectsResponse {
  std::vector<TeamProject> projects;
};

struct ProjectVersionInfo {
  std::string id;
  std::int32_t version = 0;
  std::string updated_at;
};

struct ProjectVersionsResponse {
  std::vector<ProjectVersionInfo> versions;
};

const base::codec::RecordDesc& describe(base::codec::Tag<TeamProject>);
const base::codec::RecordDesc& describe(base::codec::Tag<TeamProjectsResponse>);
const base::codec::RecordDesc& describe(base::codec::Tag<ProjectVersionInfo>);
const base::codec::RecordDesc& describe(base::codec::Tag<ProjectVersionsResponse>);

} // namespace desktop
