// What every launch path shares about the project it starts: its scope, its enabled packages,
// the Houdini folder it runs, the project variables its packages declare themselves, the
// workspaces of its linked packages and the stamp of its last use.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/environment/env.hpp"
#include "desktop/packages/package_discovery.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/houdini_installation.hpp"
#include "desktop/records/project.hpp"
#include "desktop/session/packages.hpp"

namespace desktop::launch {

inline constexpr std::string_view kLaunchTarget =
    "brackenfold_desktop_lib::commands::project::launch";

enum class ProjectScope { Personal, Organization, Team };

// "personal", "organization" or "team".
std::string_view project_scope_text(ProjectScope scope);
// Organization when a personal project carries an organization slug, else personal.
ProjectScope personal_project_scope(const Project& project);

// The project's package ids less the disabled names, with the default package first when the
// project includes it.
std::vector<std::string> enabled_package_ids(const Project& project);

// The project's explicit Houdini folder when it has one (unchecked), else the installation that
// matches its version; houdini_error "No Houdini installation found for version {}. Please
// install it from Settings > Houdini." when none does.
std::expected<std::string, AppError>
resolve_houdini_root(std::span<const HoudiniInstallation> installations, const Project& project);

// Leaves out of the project variables every name that one of the project's enabled packages
// declares in its `[runtime]` section: the package's own declaration governs it. Nothing is
// left out when the packages are not on disk or their declarations cannot be read.
environment::EnvMap defer_package_declared_env_vars(environment::EnvMap variables,
                                                    const Project& project, bool packages_present,
                                                    const packages::RunPackages& run = {});

// The project's dev- and local-linked workspaces by "slug@version" of their manifests; a local
// link wins over a dev link of the same key. Never fails: an unreadable link is passed over.
session::DevWorkspaceMap build_dev_workspace_map(std::string_view project_id);

// Stamps the personal project's `last_used` with now; an id without a row is no error.
std::expected<void, AppError> update_project_last_used(std::string_view project_id);

} // namespace desktop::launch
