#include "desktop/commands/project/prepare/project_plugin_marketplace.hpp"

#include "base/log/log.hpp"
#include "desktop/commands/claude_mcp/project_marketplace.hpp"
#include "desktop/commands/project/bf_install_state.hpp"
#include "desktop/commands/project/claude_plugins/claude_registry.hpp"
#include "desktop/commands/project/prepare/plugin_sources.hpp"
#include "desktop/commands/project/prepare/required_vars.hpp"
#include "desktop/commands/settings/settings.hpp"
#include "desktop/commands/zel/package_discovery.hpp"

namespace desktop::commands {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::project::prepare";

// The marketplace folder when one was written, none when there was nothing to offer.
std::expected<std::optional<std::filesystem::path>, AppError>
rebuild_marketplace(const Project& project, const std::string& name) {
  auto vars = collect_package_env_vars(project.id, enabled_package_specs(project), true);
  if (!vars)
    return std::unexpected(std::move(vars.error()));
  const auto sources = collect_plugin_sources(env_var_views(*vars));
  auto folder = claude_projects_dir(name);
  if (!folder)
    return std::unexpected(std::move(folder.error()));
  return write_project_marketplace(sources, *folder, name);
}

} // namespace

void write_project_plugin_marketplace(const PreparationContext& context) {
  context.emit(PreparationPhase::SyncingPackages, "Writing Claude Code marketplace...");
  const std::string name = project_marketplace_name(context.scope_slug, context.project.name);
  auto written = rebuild_marketplace(context.project, name);
  if (!written) {
    base::log::warn(kTarget, "Failed to write Claude marketplace for project {}: {}",
                    context.project_id, written.error().message);
    return;
  }
  if (!*written) {
    if (auto gone = unregister_claude_marketplace(name); !gone)
      base::log::warn(kTarget, "Failed to unregister stale Claude marketplace: {}",
                      gone.error().message);
    return;
  }
  if (!read_bool_setting("claude_plugins_discovery", false))
    return;
  if (auto registered = register_claude_marketplace(name, **written); !registered)
    base::log::warn(kTarget, "Failed to register Claude marketplace: {}",
                    registered.error().message);
}

} // namespace desktop::commands
