// Loading a manifest file: the path to a `PackageManifest`, or one of three failures whose
// texts callers show after their own words.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "zel/package/manifest.hpp"
#include "zel/package/read_error.hpp"

namespace zel::package {

struct ManifestError {
  enum class Kind {
    NotFound, // the file or a folder on its way does not exist
    Read,     // it exists but could not be read as UTF-8 text
    Parse,    // not valid TOML, or a section failed to read
  };
  Kind kind;
  std::filesystem::path path;
  // Read: the operating system's error, or the UTF-8 failure.
  std::string read_error;
  // Parse: the read error and the document text it is rendered against.
  ReadError parse_error;
  std::string text;

  // "manifest not found: {}", "failed to read manifest at {}: {}",
  // "failed to parse manifest at {}: {}".
  std::string message() const;
};

// Why a manifest file gave no text: absent (the file or a folder on its way), or unreadable.
struct ManifestFileFault {
  bool not_found;
  std::string reason; // the operating system's words, or the UTF-8 failure
};

// The whole file as UTF-8 text. Shared by both loaders so that they agree on what "absent" is.
std::expected<std::string, ManifestFileFault> read_manifest_file(const std::filesystem::path& path);

std::expected<PackageManifest, ManifestError> load_manifest(const std::filesystem::path& path);

// The path with ".tmp" appended to its whole last name ("zel.lock" -> "zel.lock.tmp").
std::filesystem::path tmp_sibling_path(const std::filesystem::path& path);

// The USERPROFILE folder, when that variable is set.
std::optional<std::filesystem::path> userprofile_dir();

// A path as display text, bytes that are not UTF-8 shown as U+FFFD.
std::string display_path(const std::filesystem::path& path);

// Whether the bytes are valid UTF-8.
bool is_valid_utf8(std::string_view text);

} // namespace zel::package
