// A team project as cached in the local database; its organization slug is the organization
// whose team-project list produced the row, since the cloud service names organizations by
// slug only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/codec/descriptor.hpp"
#include "desktop/records/project.hpp"

namespace desktop {

struct SharedProjectCache {
  std::string id;
  std::string organization_slug;
  std::optional<std::string> team_name;
  std::optional<std::string> team_slug;
  std::string name;
  std::optional<std::string> description;
  std::optional<std::string> houdini_version;
  std::optional<Platform> platform;
  std::optional<std::string> houdini_path;
  std::optional<std::string> scene_path;
  std::optional<std::string> hip_path;
  EnvVars env_vars;
  EnvVarMethods env_var_methods;
  std::vector<std::string> package_ids;
  std::vector<std::string> disabled_package_ids;
  std::vector<std::string> disabled_env_vars;
  std::optional<std::string> banner_url;
  std::optional<std::string> splash_url;
  std::int32_t version = 0;
  bool packages_synced = false;
  std::optional<std::string> packages_sync_error;
  std::string updated_at;
  std::string cached_at;
  bool include_default_package = true;
  std::optional<std::int32_t> sort_order;

  bool operator==(const SharedProjectCache&) const = default;
};

const base::codec::RecordDesc& describe(base::codec::Tag<SharedProjectCache>);

} // namespace desktop
