// Loading a manifest file: the path to a `PackageManifest`, or a `ManifestError` (not found,
// unreadable, or not a valid manifest) whose text callers show after their own words.
#pragma once

#include "zel/package/manifest.hpp"
#include "zel/package/manifest_error.hpp"
#include <expected>
#include <filesystem>
#include <string_view>

namespace zel::package {

// A parse error shows its source line cut to `max_line_bytes` around the error
// (`render_read_error`).
std::expected<PackageManifest, ManifestError>
load_manifest(const std::filesystem::path& path,
              std::size_t max_line_bytes = std::string_view::npos);

} // namespace zel::package
