#include "desktop/projects/package_run.hpp"

#include "desktop/environment/env.hpp"
#include "desktop/projects/project_folder.hpp"
#include "zel/core/registry/registry_set.hpp"

namespace desktop::projects {

namespace {

// Whether the registries could not be asked about the package; the resolution asked them
// already, so the run's registries answer from what they kept.
bool out_of_reach(packages::RunRegistries& registries, std::string_view name,
                  std::optional<std::string_view> wanted) {
  auto set = registries.set();
  if (!set)
    return false;
  if (wanted) {
    auto entry = zel::core::registry_set_get_version(**set, name, *wanted, std::nullopt);
    return !entry && entry.error().unreachable();
  }
  auto entries = zel::core::registry_set_get_versions(**set, name);
  return !entries && entries.error().unreachable();
}

} // namespace

packages::RunPackages PackageRun::resolution() const {
  packages::RunPackages run;
  run.registries = registries;
  if (!keep_installed)
    return run;
  run.installed_instead =
      [registries = registries, keep = keep_installed](
          std::string_view name,
          std::optional<std::string_view> wanted) -> std::optional<std::string> {
    if (!out_of_reach(*registries, name, wanted))
      return std::nullopt;
    auto chosen = keep.choose(name, wanted);
    if (!chosen)
      return std::nullopt;
    return std::move(*chosen);
  };
  return run;
}

PackageRun package_run(const Project& project) {
  PackageRun run;
  if (!is_safe_project_folder_name(project.id))
    return run;
  if (auto projects = environment::projects_dir())
    run.keep_installed = installed_version_lookup(*projects / project.id, project.houdini_version);
  return run;
}

} // namespace desktop::projects
