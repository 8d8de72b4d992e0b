// A personal project as the cloud service returns it in the sync pull.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "desktop/api/types/project.hpp"

namespace desktop {

struct ApiProject {
  std::string id;
  std::optional<std::string> user_id;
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
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;
};

} // namespace desktop
