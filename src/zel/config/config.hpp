// The package manager's effective configuration (`Config`), its built-in defaults and the
// home folder they hang from.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/codec/descriptor.hpp"
#include "zel/package/registries.hpp"

namespace zel::config {

using package::RegistryType;

// One configured registry. Unlike a manifest's registry entry it skips keys it does not know.
struct RegistrySourceConfig {
  std::string name;
  std::string url;
  RegistryType type = RegistryType::Api;

  friend bool operator==(const RegistrySourceConfig&, const RegistrySourceConfig&) = default;
};

struct InstallConfig {
  std::string path;
  // How many package downloads may run at once.
  std::uint64_t parallel_downloads = 0;

  friend bool operator==(const InstallConfig&, const InstallConfig&) = default;
};

struct StorageConfig {
  std::filesystem::path home_dir;
  std::filesystem::path cache_dir;
  std::filesystem::path packages_dir;       // the store: one folder per package version
  std::filesystem::path registry_cache_dir; // clones of git registry indexes

  friend bool operator==(const StorageConfig&, const StorageConfig&) = default;
};

struct ProjectsConfig {
  std::vector<std::filesystem::path> explicit_paths;
  std::vector<std::filesystem::path> search_roots;
  std::uint64_t max_search_depth = 0;
  std::vector<std::string> ignore_patterns;

  friend bool operator==(const ProjectsConfig&, const ProjectsConfig&) = default;
};

struct SigningConfig {
  std::optional<std::filesystem::path> key_path;

  friend bool operator==(const SigningConfig&, const SigningConfig&) = default;
};

struct Config {
  InstallConfig install;
  StorageConfig storage;
  ProjectsConfig projects;
  std::vector<RegistrySourceConfig> registries; // asked in this order
  SigningConfig signing;

  friend bool operator==(const Config&, const Config&) = default;
};

// Read from a table (unknown keys skipped) or positionally from an array.
const base::codec::RecordDesc& describe(base::codec::Tag<RegistrySourceConfig>);

// `<profile>/.zel`, computed afresh on every call. The profile folder is `USERPROFILE`, or on
// hosts without it `HOME`; with neither set it is the relative `.zel`.
std::filesystem::path config_home_dir();

StorageConfig default_storage_config();
ProjectsConfig default_projects_config();
// The starting point of every load.
Config default_config();

} // namespace zel::config
