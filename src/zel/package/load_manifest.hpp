// Loading a manifest file: the path to a `PackageManifest`, or a `ManifestError` (not found,
// unreadable, or not a valid manifest) whose text callers show after their own words.
#pragma once

#include "zel/package/manifest.hpp"
#include "zel/package/manifest_error.hpp"
#include <expected>
#include <filesystem>

namespace zel::package {

std::expected<PackageManifest, ManifestError> load_manifest(const std::filesystem::path& path);

} // namespace zel::package
