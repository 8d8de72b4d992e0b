#include "zel/config/config.hpp"

#include <cstdlib>

#include "base/codec/codec.hpp"
#include "platform/home.hpp"
#include "zel/package/load_manifest.hpp"

namespace zel::config {

namespace codec = base::codec;

const codec::RecordDesc& describe(codec::Tag<RegistrySourceConfig>) {
  static const codec::RecordDesc desc =
      codec::record<RegistrySourceConfig>("RegistrySourceConfig",
                                          {
                                              codec::field<&RegistrySourceConfig::name>("name"),
                                              codec::field<&RegistrySourceConfig::url>("url"),
                                              codec::field<&RegistrySourceConfig::type>("type"),
                                          },
                                          "zel_config");
  return desc;
}

std::filesystem::path config_home_dir() {
  if (auto profile = platform::userprofile_dir())
    return *profile / ".zel";
  // This host's name for the profile folder; a test that sets it is isolated.
  if (const char* home = std::getenv("HOME"))
    return std::filesystem::path(home) / ".zel";
  return ".zel";
}

StorageConfig default_storage_config() {
  const std::filesystem::path home = config_home_dir();
  return StorageConfig{
      .home_dir = home,
      .cache_dir = home / "cache",
      .packages_dir = home / "packages",
      .registry_cache_dir = home / "registry",
  };
}

ProjectsConfig default_projects_config() {
  return ProjectsConfig{
      .explicit_paths = {},
      .search_roots = {},
      .max_search_depth = 3,
      .ignore_patterns = {".git", ".hg", ".svn", "node_modules", "backup", "archive", ".cache",
                          "temp", "tmp"},
  };
}

Config default_config() {
  return Config{
      .install = InstallConfig{.path = "packages/zel", .parallel_downloads = 8},
      .storage = default_storage_config(),
      .projects = default_projects_config(),
      .registries = {},
      .signing = SigningConfig{},
  };
}

} // namespace zel::config
