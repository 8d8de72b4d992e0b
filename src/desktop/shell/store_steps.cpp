#include "desktop/shell/store_steps.hpp"

#include <thread>

#include "base/log/log.hpp"
#include "desktop/packages/package_store.hpp"
#include "desktop/shell/startup_steps.hpp"

namespace desktop::shell {

InstalledPackagePaths installed_package_paths() {
  auto opened = packages::open_package_store();
  if (!opened)
    return std::unexpected(opened.error().message);
  auto listed = zel::core::list_installed_packages(*opened->store);
  if (!listed)
    return std::unexpected("Failed to list packages: " + listed.error().message());
  std::vector<std::string> paths;
  paths.reserve(listed->size());
  for (const auto& package : *listed)
    paths.push_back(package.manifest.package.path.text());
  return paths;
}

void run_exec_mode_sweep() {
  auto opened = packages::open_package_store();
  if (!opened) {
    base::log::warn(kSetupTarget, "Executable-mode sweep skipped — no package store: {}",
                    opened.error().message);
    return;
  }
  const auto [packages, repaired] = zel::core::sweep_executable_modes(*opened->store);
  if (repaired > 0) {
    base::log::info(kSetupTarget,
                    "Executable-mode sweep: repaired {} file(s) across {} installed package(s)",
                    repaired, packages);
  } else {
    base::log::debug(kSetupTarget, "Executable-mode sweep: {} package(s), nothing to repair",
                     packages);
  }
}

void start_exec_mode_sweep() {
  std::thread(run_exec_mode_sweep).detach();
}

} // namespace desktop::shell
