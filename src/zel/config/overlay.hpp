// What one `config.toml` says (`ConfigOverlay`): every section and key optional, read from
// the file's text with the reading errors of the configuration format.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/codec/descriptor.hpp"
#include "base/toml/read_error.hpp"
#include "base/toml/toml_file_error.hpp"
#include "base/toml/toml_value.hpp"
#include "zel/config/config.hpp"
#include "zel/package/manifest_error.hpp"

namespace zel::config {

struct InstallOverlay {
  std::optional<std::string> path;
  std::optional<std::uint64_t> parallel_downloads;

  friend bool operator==(const InstallOverlay&, const InstallOverlay&) = default;
};

struct StorageOverlay {
  std::optional<std::filesystem::path> home_dir;
  std::optional<std::filesystem::path> cache_dir;
  std::optional<std::filesystem::path> packages_dir;
  std::optional<std::filesystem::path> registry_cache_dir;

  friend bool operator==(const StorageOverlay&, const StorageOverlay&) = default;
};

struct ProjectsOverlay {
  std::optional<std::vector<std::filesystem::path>> explicit_paths;
  std::optional<std::vector<std::filesystem::path>> search_roots;
  std::optional<std::uint64_t> max_search_depth;
  std::optional<std::vector<std::string>> ignore_patterns;

  friend bool operator==(const ProjectsOverlay&, const ProjectsOverlay&) = default;
};

struct SigningOverlay {
  std::optional<std::filesystem::path> key_path;

  friend bool operator==(const SigningOverlay&, const SigningOverlay&) = default;
};

// A section that stands in the file is set even when it holds none of its keys; an empty
// `registries` array is a set, empty list.
struct ConfigOverlay {
  std::optional<InstallOverlay> install;
  std::optional<StorageOverlay> storage;
  std::optional<ProjectsOverlay> projects;
  std::optional<std::vector<RegistrySourceConfig>> registries;
  std::optional<SigningOverlay> signing;

  friend bool operator==(const ConfigOverlay&, const ConfigOverlay&) = default;
};

const base::codec::RecordDesc& describe(base::codec::Tag<InstallOverlay>);
const base::codec::RecordDesc& describe(base::codec::Tag<StorageOverlay>);
const base::codec::RecordDesc& describe(base::codec::Tag<ProjectsOverlay>);
const base::codec::RecordDesc& describe(base::codec::Tag<SigningOverlay>);
const base::codec::RecordDesc& describe(base::codec::Tag<ConfigOverlay>);

// Reads a parsed document. Numbers no TOML value can hold fail the read wherever they stand,
// under unknown keys too; then the sections are read in ascending key order and the first
// error, with the keys leading to it, ends the read.
std::expected<ConfigOverlay, base::toml::ReadError>
de_config_overlay(const base::toml::TomlValue& root);

// Parses and reads the whole text of one file. A failure is `Parse` with `path`; its cause
// is the reader's text: a syntax error with its line and column, a shape error as the
// message and the "in `a.b`" line of its keys.
std::expected<ConfigOverlay, base::toml::TomlFileError>
parse_config_overlay(std::string_view text, const std::filesystem::path& path);

} // namespace zel::config
