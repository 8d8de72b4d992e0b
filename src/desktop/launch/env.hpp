// The launch environment beyond the project's own variables: the OpenCL compatibility pair and
// the "BF_" identity of the project and the signed-in user. Both only fill names still absent,
// so whatever the project set stays.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/environment/env.hpp"
#include "desktop/launch/launch_target.hpp"
#include "desktop/records/project.hpp"

namespace desktop::launch {

inline constexpr std::string_view kEnvTarget =
    "brackenfold_desktop_lib::commands::project::launch::env";

// Inserts the value only when the name is not in the map yet.
void set_if_absent(environment::EnvMap& env, std::string_view name, std::string value);

// With the setting `remote_session_compat` on (its default): HOUDINI_OCL_DEVICETYPE=GPU and
// HOUDINI_USE_HFS_OCL=0.
void apply_remote_session_compat(environment::EnvMap& env);

// The user name the identity carries: the account's user name, else the e-mail before its
// first "@" (all of it without one); none when that is empty.
std::optional<std::string> identity_user_name(const std::optional<std::string>& username,
                                              std::string_view email);

// BF_DEBUG, BF_PROJECT_NAME, BF_PROJECT_DIR, BF_HOUDINI_VERSION, BF_PROJECT_SCOPE,
// BF_ORGANIZATION_SLUG (with a slug), BF_USER_EMAIL and BF_USER_NAME (signed in).
void apply_project_identity_env(environment::EnvMap& env, const Project& project,
                                const std::filesystem::path& project_dir, ProjectScope scope,
                                bool use_dev_overrides);

} // namespace desktop::launch
