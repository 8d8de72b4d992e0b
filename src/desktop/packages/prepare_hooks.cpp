#include "desktop/packages/prepare_hooks.hpp"

#include <cstdlib>

#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "desktop/packages/hook_runner.hpp"
#include "desktop/packages/package_store.hpp"

namespace desktop::packages {

void merge_with_current_env(environment::EnvMap& launch_env, const std::string& name,
                            std::string_view value, EnvVarMethod method) {
  std::optional<std::string> current;
  if (auto found = launch_env.find(name); found != launch_env.end()) {
    current = found->second;
  } else if (const char* own = std::getenv(name.c_str());
             own != nullptr && base::text::is_valid_utf8(own)) {
    current = own;
  }
  launch_env[name] = environment::merge_env_value(method, value, current);
}

void run_bf_prepare_hooks(const std::filesystem::path& project_folder,
                          environment::EnvMap& launch_env) {
  auto project = create_package_manager(project_folder);
  if (!project) {
    base::log::warn(kHooksTarget, "bf_prepare: skipping hooks: {}", project.error().message);
    return;
  }
  auto packages = ::zel::core::list_project_packages(*project);
  if (!packages) {
    base::log::warn(kHooksTarget, "bf_prepare: skipping hooks: {}",
                    "failed to list dependencies: " + packages.error().message());
    return;
  }
  environment::EnvMap extra;
  for (const auto& [name, value] : launch_env) {
    if (name.starts_with("BF_"))
      extra.emplace(name, value);
  }
  const HookBounds bounds = automatic_hook_bounds();
  for (const auto& [path, installed] : *packages) {
    if (!installed)
      continue;
    auto vars = run_env_hook(installed->path, installed->manifest, "bf_prepare", extra, bounds);
    if (!vars) {
      base::log::warn(kHooksTarget, "bf_prepare failed for {}: {}",
                      ::zel::package::package_path_slug(installed->manifest.package.path),
                      vars.error().message);
      continue;
    }
    if (!*vars)
      continue;
    for (const auto& [name, var] : **vars)
      merge_with_current_env(launch_env, name, var.value, var.method);
  }
}

} // namespace desktop::packages
