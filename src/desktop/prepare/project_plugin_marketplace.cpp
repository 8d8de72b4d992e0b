#include "desktop/prepare/project_plugin_marketplace.hpp"

#include <map>
#include <vector>

#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "desktop/claude/claude_registry.hpp"
#include "desktop/claude/project_marketplace.hpp"
#include "desktop/packages/package_discovery.hpp"
#include "desktop/packages/package_env_vars.hpp"
#include "desktop/prepare/plugin_sources.hpp"
#include "desktop/prepare/required_vars.hpp"
#include "desktop/projects/bf_install_state.hpp"
#include "desktop/settings/settings_store.hpp"

namespace desktop::prepare {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::project::prepare";

// The marketplace folder when one was written, none when there was nothing to offer.
std::expected<std::optional<std::filesystem::path>, AppError>
rebuild_marketplace(const Project& project, const std::string& name,
                    const ResolveProjectPackages& resolve_packages) {
  // Each package may offer only folders inside its own root, so its root comes along.
  auto resolved = resolve_packages(project);
  if (!resolved)
    return std::unexpected(std::move(resolved.error()));
  std::vector<packages::PackageEnvVar> vars;
  std::map<std::string, std::filesystem::path> roots;
  for (const auto& package : *resolved) {
    packages::flatten_package_env_vars(
        package.manifest, base::text::path_to_utf8_lossy(package.root), true, package.dev, vars);
    roots.emplace(package.name, package.root);
  }
  const auto sources = collect_plugin_sources(env_var_views(vars), roots);
  auto folder = claude::claude_projects_dir(name);
  if (!folder)
    return std::unexpected(std::move(folder.error()));
  auto written = claude::write_project_marketplace(sources, *folder, name);
  if (written && *written) {
    if (auto claimed = claude::claim_marketplace_folder(**written, project.id); !claimed)
      return std::unexpected(std::move(claimed.error()));
  }
  return written;
}

} // namespace

void write_project_plugin_marketplace(const PreparationContext& context) {
  write_project_plugin_marketplace(context, [](const Project& project) {
    return packages::resolve_package_specs(projects::enabled_package_specs(project), project.id);
  });
}

void write_project_plugin_marketplace(const PreparationContext& context,
                                      const ResolveProjectPackages& resolve_packages) {
  context.emit(PreparationPhase::SyncingPackages, "Writing Claude Code marketplace...");
  // A project whose name slugs like another's gets a numbered name of its own.
  auto owned =
      claude::owned_marketplace_name(context.scope_slug, context.project.name, context.project.id);
  if (!owned) {
    base::log::warn(kTarget, "Failed to write Claude marketplace for project {}: {}",
                    context.project_id, owned.error().message);
    return;
  }
  const std::string& name = *owned;
  auto written = rebuild_marketplace(context.project, name, resolve_packages);
  if (!written) {
    base::log::warn(kTarget, "Failed to write Claude marketplace for project {}: {}",
                    context.project_id, written.error().message);
    return;
  }
  if (!*written) {
    if (auto gone = claude::unregister_claude_marketplace(name); !gone)
      base::log::warn(kTarget, "Failed to unregister stale Claude marketplace: {}",
                      gone.error().message);
    return;
  }
  if (!settings::read_bool_setting("claude_plugins_discovery", false))
    return;
  if (auto registered = claude::register_claude_marketplace(name, **written); !registered)
    base::log::warn(kTarget, "Failed to register Claude marketplace: {}",
                    registered.error().message);
}

} // namespace desktop::prepare
