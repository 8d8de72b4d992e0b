// The project lock file `zel.lock`: its record and its reader. The package manager's install
// command writes the file (lock_write.hpp); the program only reads it, to find the exact
// installed packages a package environment is built from.
#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/codec/descriptor.hpp"
#include "base/toml/read_error.hpp"
#include "base/toml/toml_file_error.hpp"
#include "base/toml/toml_value.hpp"
#include "zel/core/error/fetch_manifest_error.hpp"
#include "zel/package/manifest_error.hpp"

namespace zel::core {

// The project's own package.
struct LockPackageInfo {
  std::string name;
  std::string version;

  friend bool operator==(const LockPackageInfo&, const LockPackageInfo&) = default;
};

struct LockedUrlSource {
  std::string url;
  std::string version;

  friend bool operator==(const LockedUrlSource&, const LockedUrlSource&) = default;
};

struct LockedPathSource {
  std::filesystem::path path; // as written, not resolved against any folder

  friend bool operator==(const LockedPathSource&, const LockedPathSource&) = default;
};

// Where a locked package comes from, selected by the `type` key ("url" or "path").
using LockedSource = std::variant<LockedUrlSource, LockedPathSource>;

// One resolved package; its name is the key it stands under.
struct LockedDependency {
  std::string version;
  std::optional<std::string> checksum; // kept as written, never checked here
  LockedSource source;

  friend bool operator==(const LockedDependency&, const LockedDependency&) = default;
};

struct LockedPythonDependency {
  std::string version;

  friend bool operator==(const LockedPythonDependency&, const LockedPythonDependency&) = default;
};

// Facts about the file's production, held as text and never interpreted.
struct LockMetadata {
  std::optional<std::string> generated_at;
  std::optional<std::string> zel_version;
  std::optional<std::string> platform;

  friend bool operator==(const LockMetadata&, const LockMetadata&) = default;
};

// The whole file. Both maps iterate in ascending byte order of their names, whatever the
// order of the file.
struct ProjectLock {
  LockPackageInfo package;
  std::map<std::string, LockedDependency> dependencies;
  std::map<std::string, LockedPythonDependency> python_dependencies;
  std::optional<LockMetadata> metadata;

  friend bool operator==(const ProjectLock&, const ProjectLock&) = default;
};

const base::codec::RecordDesc& describe(base::codec::Tag<LockPackageInfo>);
const base::codec::RecordDesc& describe(base::codec::Tag<LockedUrlSource>);
const base::codec::RecordDesc& describe(base::codec::Tag<LockedPathSource>);
const base::codec::UnionDesc& describe(base::codec::Tag<LockedSource>);
const base::codec::RecordDesc& describe(base::codec::Tag<LockedDependency>);
const base::codec::RecordDesc& describe(base::codec::Tag<LockedPythonDependency>);
const base::codec::RecordDesc& describe(base::codec::Tag<LockMetadata>);
const base::codec::RecordDesc& describe(base::codec::Tag<ProjectLock>);

// Reads a parsed document into a `ProjectLock`. A number that no TOML value can hold fails
// the read wherever it stands; otherwise the first error in ascending key order, with the
// keys leading to it, ends the read. Reads no file and logs nothing.
std::expected<ProjectLock, base::toml::ReadError>
deserialize_project_lock(const base::toml::TomlValue& root);

// Parses and reads the text of the lock file at `path`. Every failure is `Parse` with the
// path; the syntax or reading error is its cause.
std::expected<ProjectLock, base::toml::TomlFileError>
parse_project_lock(std::string_view text, const std::filesystem::path& path);

// Reads the lock file anew: a file that is missing, unreadable or not UTF-8 is `Io` with
// "read TOML lock file"; anything else wrong is `Parse`. Writes nothing, logs nothing.
std::expected<ProjectLock, LockError> read_lock_file(const std::filesystem::path& path);

} // namespace zel::core
