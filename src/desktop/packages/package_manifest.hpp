// The desktop's loader of a package folder's `zel.toml`, over the package manifest model:
// its failures as the command errors the front-end shows.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>

#include "desktop/records/app_error.hpp"
#include "zel/package/manifest.hpp"

namespace desktop::packages {

// `<folder>/zel.toml`: validation_error "No zel.toml found at {}" (the folder) when it does not
// exist, filesystem_error "Failed to read zel.toml: {}" when it cannot be read as text,
// package_error "Failed to parse zel.toml: {}" with the rendered read error otherwise.
std::expected<::zel::package::PackageManifest, AppError>
read_package_manifest(const std::filesystem::path& folder);

// None when the folder has no `zel.toml`; otherwise as `read_package_manifest`.
std::expected<std::optional<::zel::package::PackageManifest>, AppError>
read_package_manifest_if_present(const std::filesystem::path& folder);

} // namespace desktop::packages
