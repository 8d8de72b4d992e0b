// Loading a manifest file: the path to a `PackageManifest`, or a `ManifestError` (not found,
// unreadable, or not a valid manifest) whose text callers show after their own words.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "zel/package/io_op.hpp"
#include "zel/package/manifest.hpp"
#include "zel/package/manifest_error.hpp"

namespace zel::package {

// Why a manifest file gave no text: absent (the file or a folder on its way), or unreadable.
struct ManifestFileFault {
  bool not_found;
  IoError error; // the operating system's error, or the UTF-8 failure
};

// The whole file as UTF-8 text. Shared by both loaders so that they agree on what "absent" is.
std::expected<std::string, ManifestFileFault> read_manifest_file(const std::filesystem::path& path);

std::expected<PackageManifest, ManifestError> load_manifest(const std::filesystem::path& path);

// The path with ".tmp" appended to its whole last name ("zel.lock" -> "zel.lock.tmp").
std::filesystem::path tmp_sibling_path(const std::filesystem::path& path);

// The USERPROFILE folder, when that variable is set.
std::optional<std::filesystem::path> userprofile_dir();

} // namespace zel::package
