// Bringing a project's packages up to date in its folder: the package manager syncs the folder's
// generated `zel.toml` into the store, and a failure becomes a message a user can act on.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "desktop/records/app_error.hpp"
#include "desktop/records/project.hpp"

namespace desktop::projects {

// The outdated-manifest message when the text names a missing field ("missing field `x`"),
// else "Failed to install packages for project '{}': {}".
std::string install_packages_error(std::string_view project_name, std::string_view failure);

// The store's error unchanged when it cannot be opened; package_error "Failed to initialize
// package manager: {}" when the folder cannot be; package_error of install_packages_error when
// the sync fails.
std::expected<void, AppError> sync_project_packages(const std::filesystem::path& folder,
                                                    const Project& project);

} // namespace desktop::projects
