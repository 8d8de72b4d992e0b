#include "desktop/launch/env.hpp"

#include "base/text/utf8.hpp"
#include "desktop/api/credentials_store.hpp"
#include "desktop/settings/settings_store.hpp"

namespace desktop::launch {

void set_if_absent(environment::EnvMap& env, std::string_view name, std::string value) {
  env.try_emplace(std::string(name), std::move(value));
}

void apply_remote_session_compat(environment::EnvMap& env) {
  if (!settings::read_bool_setting(settings::kRemoteSessionCompatKey,
                                   settings::kRemoteSessionCompatDefault))
    return;
  set_if_absent(env, "HOUDINI_OCL_DEVICETYPE", "GPU");
  set_if_absent(env, "HOUDINI_USE_HFS_OCL", "0");
}

std::optional<std::string> identity_user_name(const std::optional<std::string>& username,
                                              std::string_view email) {
  std::string name = username ? *username : std::string(email.substr(0, email.find('@')));
  if (name.empty())
    return std::nullopt;
  return name;
}

void apply_project_identity_env(environment::EnvMap& env, const Project& project,
                                const std::filesystem::path& project_dir, ProjectScope scope,
                                bool use_dev_overrides) {
  set_if_absent(env, "BF_DEBUG", use_dev_overrides ? "1" : "0");
  set_if_absent(env, "BF_PROJECT_NAME", project.name);
  set_if_absent(env, "BF_PROJECT_DIR", base::text::path_to_utf8_lossy(project_dir));
  set_if_absent(env, "BF_HOUDINI_VERSION", project.houdini_version);
  set_if_absent(env, "BF_PROJECT_SCOPE", std::string(project_scope_text(scope)));
  if (project.organization_slug)
    set_if_absent(env, "BF_ORGANIZATION_SLUG", *project.organization_slug);
  auto credentials = api::require_credentials();
  if (!credentials)
    return;
  set_if_absent(env, "BF_USER_EMAIL", credentials->user.email);
  if (auto name = identity_user_name(credentials->user.username, credentials->user.email))
    set_if_absent(env, "BF_USER_NAME", std::move(*name));
}

} // namespace desktop::launch
