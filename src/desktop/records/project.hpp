// The personal project as the desktop keeps and shows it, and the two requests that create
// and change one.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/codec/descriptor.hpp"
#include "base/time/rfc3339.hpp"
#include "desktop/records/env_var_method.hpp"
#include "desktop/records/project_fields.hpp"

namespace desktop {

using EnvVars = std::map<std::string, std::string>;
using EnvVarMethods = std::map<std::string, EnvVarMethod>;
// Absent: keep; null (an empty inner optional): clear; a value: set.
template <class T> using ThreeState = std::optional<std::optional<T>>;

struct Project {
  std::string id;
  std::optional<std::string> remote_id;
  std::string name;
  std::optional<std::string> description;
  std::string houdini_version;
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
  std::optional<std::string> organization_slug;
  bool include_default_package = true;
  SyncStatus sync_status = SyncStatus::Local;
  std::optional<std::int32_t> sort_order;
  base::time::TimePoint last_used{};
  base::time::TimePoint created_at{};
  base::time::TimePoint updated_at{};

  bool operator==(const Project&) const = default;
};

struct CreateProjectRequest {
  std::string name;
  std::optional<std::string> description;
  std::string houdini_version;
  std::optional<Platform> platform;
  std::optional<std::string> houdini_path;
  std::optional<std::string> scene_path;
  std::optional<std::string> hip_path;
  std::optional<EnvVars> env_vars;
  std::optional<EnvVarMethods> env_var_methods;
  std::optional<std::vector<std::string>> package_ids;
  std::optional<std::vector<std::string>> disabled_package_ids;
  std::optional<std::vector<std::string>> disabled_env_vars;
  std::optional<std::string> banner_url;
  std::optional<std::string> splash_url;
  std::optional<std::string> organization_slug;
  std::optional<bool> include_default_package;
};

struct UpdateProjectRequest {
  std::string id;
  std::optional<std::string> name;
  ThreeState<std::string> description;
  std::optional<std::string> houdini_version;
  std::optional<Platform> platform;
  ThreeState<std::string> houdini_path;
  ThreeState<std::string> scene_path;
  ThreeState<std::string> hip_path;
  std::optional<EnvVars> env_vars;
  std::optional<EnvVarMethods> env_var_methods;
  std::optional<std::vector<std::string>> package_ids;
  std::optional<std::vector<std::string>> disabled_package_ids;
  std::optional<std::vector<std::string>> disabled_env_vars;
  ThreeState<std::string> banner_url;
  ThreeState<std::string> splash_url;
  ThreeState<std::string> organization_slug;
  std::optional<bool> include_default_package;
};

const base::codec::RecordDesc& describe(base::codec::Tag<Project>);
const base::codec::RecordDesc& describe(base::codec::Tag<CreateProjectRequest>);
const base::codec::RecordDesc& describe(base::codec::Tag<UpdateProjectRequest>);

} // namespace desktop
