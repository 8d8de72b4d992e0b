// Team-project edits kept on this machine before they are published: the stored draft, the
// update request whose shape its payload has, and the part of a payload laid over a team
// project before an action.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/codec/descriptor.hpp"
#include "desktop/records/project.hpp"

namespace desktop {

struct TeamProjectDraft {
  std::string project_id;
  std::string org_slug;
  std::string team_slug;
  nlohmann::json data; // any JSON value, as saved
  std::string updated_at;

  bool operator==(const TeamProjectDraft&) const = default;
};

struct UpdateTeamProjectRequest {
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::string> houdini_version;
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
  std::optional<bool> include_default_package;
};

struct TeamProjectDraftOverlay {
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::string> houdini_version;
  std::optional<std::vector<std::string>> package_ids;
  std::optional<std::vector<std::string>> disabled_package_ids;
  std::optional<std::vector<std::string>> disabled_env_vars;
  std::optional<std::string> banner_url;
  std::optional<std::string> splash_url;
  std::optional<EnvVars> env_vars;
  std::optional<EnvVarMethods> env_var_methods;
  std::optional<bool> include_default_package;
};

const base::codec::RecordDesc& describe(base::codec::Tag<TeamProjectDraft>);
const base::codec::RecordDesc& describe(base::codec::Tag<UpdateTeamProjectRequest>);
const base::codec::RecordDesc& describe(base::codec::Tag<TeamProjectDraftOverlay>);

} // namespace desktop
