#include "desktop/launch/launch_target.hpp"

#include <set>

#include "base/log/log.hpp"
#include "base/time/rfc3339.hpp"
#include "desktop/db/dev_packages.hpp"
#include "desktop/db/local_packages.hpp"
#include "desktop/db/mod.hpp"
#include "desktop/houdini/install_version.hpp"
#include "desktop/packages/package_discovery.hpp"
#include "desktop/projects/project_manifest.hpp"
#include "zel/package/load_manifest.hpp"

namespace desktop::launch {
namespace {

AppError database_error(std::string message) {
  return AppError{ErrorCode::DatabaseError, std::move(message)};
}

} // namespace

std::string_view project_scope_text(ProjectScope scope) {
  switch (scope) {
  case ProjectScope::Personal: return "personal";
  case ProjectScope::Organization: return "organization";
  case ProjectScope::Team: return "team";
  }
  return "personal";
}

ProjectScope personal_project_scope(const Project& project) {
  return project.organization_slug ? ProjectScope::Organization : ProjectScope::Personal;
}

std::vector<std::string> enabled_package_ids(const Project& project) {
  return projects::effective_package_ids(project);
}

std::expected<std::string, AppError>
resolve_houdini_root(std::span<const HoudiniInstallation> installations, const Project& project) {
  if (project.houdini_path) {
    base::log::debug(kLaunchTarget, "Using explicit houdini_path: {}", *project.houdini_path);
    return *project.houdini_path;
  }
  if (const auto* match =
          houdini::find_installation_for_version(installations, project.houdini_version)) {
    base::log::debug(kLaunchTarget, "Matched installation: {} at {}", match->version, match->path);
    return match->path;
  }
  return std::unexpected(
      AppError{ErrorCode::HoudiniError, "No Houdini installation found for version " +
                                            project.houdini_version +
                                            ". Please install it from Settings > Houdini."});
}

environment::EnvMap defer_package_declared_env_vars(environment::EnvMap variables,
                                                    const Project& project, bool packages_present,
                                                    const packages::RunPackages& run) {
  if (!packages_present || variables.empty())
    return variables;
  auto declared =
      packages::collect_package_env_vars(project.id, enabled_package_ids(project), false, run);
  if (!declared) {
    base::log::warn(kLaunchTarget,
                    "Launch: could not resolve package [runtime] keys for env-var dedup ({}) — "
                    "applying all project env vars in the process env",
                    declared.error().message);
    return variables;
  }
  std::size_t removed = 0;
  for (const auto& var : *declared)
    removed += variables.erase(var.key);
  if (removed > 0)
    base::log::debug(kLaunchTarget,
                     "Launch: {} project env var(s) deferred to package.json (package-declared "
                     "[runtime] keys)",
                     removed);
  return variables;
}

session::DevWorkspaceMap build_dev_workspace_map(std::string_view project_id) {
  session::DevWorkspaceMap map;
  auto db = db::open_db();
  if (!db) {
    base::log::warn(kLaunchTarget, "Cannot open DB for dev workspace map ({}): {}", project_id,
                    db.error().message);
    return map;
  }
  std::vector<std::string> folders;
  if (auto dev = db::query_dev_packages_for_target(*db, project_id))
    for (const auto& link : *dev)
      folders.push_back(link.path);
  if (auto local = db::query_local_packages_for_target(*db, project_id))
    for (const auto& link : *local)
      folders.push_back(link.path);
  for (const auto& folder : folders) {
    auto manifest = zel::package::load_manifest(std::filesystem::path(folder) / "zel.toml");
    if (!manifest) {
      base::log::debug(kLaunchTarget, "dev workspace map: skipping '{}' ({})", folder,
                       manifest.error().message());
      continue;
    }
    const std::string key =
        std::string(manifest->package.path.slug()) + "@" + manifest->package.version;
    std::error_code ec;
    auto canonical = std::filesystem::canonical(folder, ec);
    map.insert_or_assign(key, ec ? std::filesystem::path(folder) : canonical);
  }
  return map;
}

std::expected<void, AppError> update_project_last_used(std::string_view project_id) {
  auto db = db::open_db();
  if (!db)
    return std::unexpected(std::move(db.error()));
  auto updated = db->execute("UPDATE projects SET last_used = ?2 WHERE id = ?1", project_id,
                             base::time::now_rfc3339());
  if (!updated)
    return std::unexpected(
        database_error("Failed to update last_used: " + updated.error().message));
  base::log::debug(kLaunchTarget, "Updated last_used for project {}", project_id);
  return {};
}

} // namespace desktop::launch
