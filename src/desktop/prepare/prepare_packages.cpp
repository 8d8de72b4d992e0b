#include "desktop/prepare/prepare_packages.hpp"

#include <fmt/core.h>

#include "desktop/prepare/package_hooks.hpp"
#include "desktop/projects/package_sync.hpp"
#include "desktop/projects/project_folder.hpp"

namespace desktop::prepare {
namespace {

std::string plural_suffix(std::size_t count) {
  return count == 1 ? "" : "s";
}

} // namespace

std::expected<void, AppError> prepare_packages(const PreparationContext& context) {
  const Project& project = context.project;
  // The packages the user develops are prepared from their working folders, as a dev launch
  // runs them.
  auto folder = projects::setup_project_directory(project, true);
  if (!folder)
    return std::unexpected(std::move(folder.error()));

  const projects::BfInstallState saved = projects::load_bf_install_state(*folder);
  const projects::InstallStateDiff diff = projects::diff_install_state(project, saved);
  const std::vector<std::string> order = projects::hook_order(project, saved);
  const bool pre_sync_work = !diff.newly_disabled.empty() || !diff.removed_enabled.empty() ||
                             !diff.removed_disabled.empty();
  if (pre_sync_work) {
    context.emit(PreparationPhase::SyncingPackages, "Running package disable/uninstall hooks...");
    run_pre_sync_hooks(*folder, diff, order);
  }

  const std::size_t enabled = projects::enabled_package_specs(project).size();
  if (enabled == 0) {
    if (pre_sync_work)
      projects::save_bf_install_state(*folder, projects::next_install_state(saved, diff, {}));
    return {};
  }
  context.emit(PreparationPhase::SyncingPackages,
               fmt::format("Installing {} package{}...", enabled, plural_suffix(enabled)));
  if (auto synced = projects::sync_project_packages(*folder, project); !synced)
    return synced;
  context.emit(PreparationPhase::SyncingPackages, "Running package install/enable hooks...");
  const auto installed_now = run_post_sync_hooks(*folder, diff, order);
  projects::save_bf_install_state(*folder,
                                  projects::next_install_state(saved, diff, installed_now));
  return {};
}

} // namespace desktop::prepare
