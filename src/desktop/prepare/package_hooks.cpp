#include "desktop/prepare/package_hooks.hpp"

#include <algorithm>
#include <optional>
#include <set>

#include "base/log/log.hpp"
#include "desktop/packages/hook_runner.hpp"
#include "desktop/packages/package_store.hpp"
#include "zel/core/project/project.hpp"

namespace desktop::prepare {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::project::bf_install_state";

bool listed(const std::vector<std::string>& names, const std::string& name) {
  return std::ranges::find(names, name) != names.end();
}

// Runs one hook of an installed package and logs its outcome; false only when it failed.
bool run_hook(const ::zel::core::InstalledPackage& package, const std::string& name,
              std::string_view hook) {
  auto ran = packages::run_package_hook(package.path, package.manifest, hook);
  if (!ran) {
    if (hook == "bf_install")
      base::log::warn(kTarget, "bf_install failed for {}: {} (will retry on next prepare)", name,
                      ran.error().message);
    else
      base::log::warn(kTarget, "{} failed for {}: {}", hook, name, ran.error().message);
    return false;
  }
  if (*ran)
    base::log::info(kTarget, "{} completed for {}", hook, name);
  return true;
}

using InstalledList = std::vector<
    std::pair<::zel::package::PackagePath, std::optional<::zel::core::InstalledPackage>>>;

// The project's installed packages in `order` (those it does not name last, as listed), or none
// when the pass is to be skipped (both failures logged, the first by the package manager's own
// set-up). The folder's listing order differs between file systems; the project's does not.
std::optional<InstalledList> installed_packages(const fs::path& project_folder,
                                                std::string_view pass,
                                                const std::vector<std::string>& order) {
  auto project = packages::create_package_manager(project_folder);
  if (!project)
    return std::nullopt;
  auto packages = ::zel::core::list_project_packages(*project);
  if (!packages) {
    base::log::warn(kTarget, "{} hooks: failed to list dependencies, skipping: {}", pass,
                    packages.error().message());
    return std::nullopt;
  }
  const auto rank = [&](const InstalledList::value_type& entry) {
    if (!entry.second)
      return order.size();
    return static_cast<std::size_t>(
        std::ranges::find(order, entry.second->manifest.package.path.text()) - order.begin());
  };
  std::ranges::stable_sort(*packages, {}, rank);
  return std::move(*packages);
}

} // namespace

void run_pre_sync_hooks(const fs::path& project_folder, const projects::InstallStateDiff& diff,
                        const std::vector<std::string>& order) {
  const auto packages = installed_packages(project_folder, "pre-sync", order);
  if (!packages)
    return;
  std::set<std::string> present;
  for (const auto& [path, installed] : *packages) {
    if (!installed)
      continue;
    const std::string& name = installed->manifest.package.path.text();
    present.insert(name);
    const bool removed = listed(diff.removed_enabled, name);
    if (removed || listed(diff.newly_disabled, name))
      run_hook(*installed, name, "bf_disable");
    if (removed)
      run_hook(*installed, name, "bf_uninstall");
  }
  for (const auto& name : diff.removed_disabled) {
    if (!present.contains(name))
      base::log::warn(kTarget,
                      "Skipping bf_uninstall for {} — package files are absent (was disabled "
                      "before being removed). If permanent-removal cleanup is required, the "
                      "package author should perform it inside bf_disable instead.",
                      name);
  }
}

std::vector<std::string> run_post_sync_hooks(const fs::path& project_folder,
                                             const projects::InstallStateDiff& diff,
                                             const std::vector<std::string>& order) {
  std::vector<std::string> installed_now;
  const auto packages = installed_packages(project_folder, "post-sync", order);
  if (!packages)
    return installed_now;
  for (const auto& [path, installed] : *packages) {
    if (!installed)
      continue;
    const std::string& name = installed->manifest.package.path.text();
    const bool added = listed(diff.added_enabled, name);
    if (added && run_hook(*installed, name, "bf_install"))
      installed_now.push_back(name);
    if (added || listed(diff.newly_enabled, name))
      run_hook(*installed, name, "bf_enable");
  }
  return installed_now;
}

} // namespace desktop::prepare
