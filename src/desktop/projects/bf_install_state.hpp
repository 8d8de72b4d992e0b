// Which packages of a project have had their install hook and are enabled, kept in the
// project folder's ".bf_install_state.json", and how the project's current selection differs
// from it; with the project's enabled package requests, the default package included.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/codec/descriptor.hpp"
#include "desktop/records/project.hpp"

namespace desktop::projects {

inline constexpr std::string_view kBfInstallStateFile = ".bf_install_state.json";
inline constexpr std::string_view kDefaultProjectPackageSlug = "brackenfold/brackenfold";

struct BfInstallState {
  std::vector<std::string> installed;
  std::vector<std::string> enabled;

  bool operator==(const BfInstallState&) const = default;
};

struct InstallStateDiff {
  std::vector<std::string> newly_disabled;
  std::vector<std::string> newly_enabled;
  std::vector<std::string> removed_enabled;
  std::vector<std::string> removed_disabled;
  std::vector<std::string> added_enabled;
  std::vector<std::string> added_disabled;

  bool operator==(const InstallStateDiff&) const = default;
};

const base::codec::RecordDesc& describe(base::codec::Tag<BfInstallState>);

// The saved state; empty lists when the file is missing or unreadable (silently) or corrupt
// (with a warning).
BfInstallState load_bf_install_state(const std::filesystem::path& project_folder);
// The state written pretty, `installed` first, replacing the file whole; failures are logged.
void save_bf_install_state(const std::filesystem::path& project_folder,
                           const BfInstallState& state);
// The file's text for a state: two-space indentation, no line end at the end.
std::string bf_install_state_text(const BfInstallState& state);

// The project's package requests whose filter name is not disabled, with the default package.
std::vector<std::string> enabled_package_specs(const Project& project);

InstallStateDiff diff_install_state(const Project& project, const BfInstallState& saved);

// The order the packages' hooks run in: the project's package names in its own order (the
// default package first when the project includes it), then the saved names it no longer lists.
std::vector<std::string> hook_order(const Project& project, const BfInstallState& saved);

// The state after a preparation: removed names dropped, the packages whose install hook
// succeeded added, `enabled` in the order of `installed`.
BfInstallState next_install_state(const BfInstallState& saved, const InstallStateDiff& diff,
                                  const std::vector<std::string>& install_successes);

} // namespace desktop::projects
