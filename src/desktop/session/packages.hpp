// Per-session package staging for a dev launch: the session gets a package folder of its own,
// with copies of its dev-linked packages' current files and their package JSON files pointed
// at those copies; the start-up sweep removes the staging of sessions no longer followed.
#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/records/app_error.hpp"
#include "desktop/session/registry.hpp"

namespace desktop::session {

// A dev-linked package staged for one session: what the session's watchers keep in step.
struct StagedDevPackage {
  std::string name;             // the package JSON file's stem ("creator.slug")
  std::filesystem::path source; // the workspace the forward watcher watches
  std::filesystem::path staged; // the copy under the session's `content`
};

struct SessionStaging {
  std::filesystem::path packages_dir; // HOUDINI_PACKAGE_DIR of the session
  std::vector<StagedDevPackage> staged_packages;
};

// The package store's `_dev` folder names ("slug@version") to their workspaces.
using DevWorkspaceMap = std::map<std::string, std::filesystem::path, std::less<>>;

// `~/.brackenfold/session-staging`; creates nothing.
std::expected<std::filesystem::path, AppError> session_staging_dir();

// Stages the session's packages from the project's package folder (`.zel/packages`). None
// when the folder is missing or nothing in it is dev-linked: the project's folder is used.
std::expected<std::optional<SessionStaging>, AppError> stage_session_packages(
    std::string_view session_id, const std::filesystem::path& project_packages_dir,
    const std::filesystem::path& staging_root, const DevWorkspaceMap& dev_workspaces);

// Removes every entry of the staging root, folder or stray file, that no session of `registry`
// owns. Run at start once the sessions that outlived the last run have been re-adopted. Never
// fails: a removal that fails is a warning, and the sweep goes on.
void clear_stale_session_staging(const SessionRegistry& registry);

// Copies a package's tree, leaving out links, version-control, build and dependency folders
// (".git", ".zel", "dist", "build", "target", "node_modules") and ".DS_Store" and
// ".bf_install_state.json" files. Fails with filesystem_error at the first fault.
std::expected<void, AppError> copy_package_tree(const std::filesystem::path& source,
                                                const std::filesystem::path& target);

// The first string of `hpath` with a component exactly "_dev" (both "\" and "/" separate).
std::optional<std::string> find_dev_hpath(const nlohmann::json& manifest);

// Replaces every occurrence of `first`, then of `second`, in every string value (not keys).
void rewrite_json_strings(nlohmann::json& value, std::string_view first, std::string_view second,
                          std::string_view replacement);

} // namespace desktop::session
