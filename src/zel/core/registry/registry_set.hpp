// The ordered set of configured registries (`RegistrySet`), how it is built from the
// configuration's sources, and the two lookups that walk it in order: the first registry that
// has the package, or the version, answers alone.
#pragma once

#include "zel/config/config.hpp"
#include "zel/core/registry/package_registry.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zel::core {

// A registry's answer may not be larger than this; it is held in memory whole.
inline constexpr std::uint64_t kMaxRegistryAnswerBytes = 64ull * 1024 * 1024;

class RegistrySet {
public:
  RegistrySet() = default;
  explicit RegistrySet(std::vector<std::unique_ptr<PackageRegistry>> registries)
      : registries_(std::move(registries)) {}

  // In configuration order: earlier ones take precedence.
  std::span<const std::unique_ptr<PackageRegistry>> registries() const { return registries_; }
  std::size_t size() const { return registries_.size(); }
  // The registries themselves, in order, for a caller that puts them in a set of its own.
  std::vector<std::unique_ptr<PackageRegistry>> take_registries() && {
    return std::move(registries_);
  }

private:
  std::vector<std::unique_ptr<PackageRegistry>> registries_;
};

// One registry per source, in order: an HTTP API registry for `api` sources (its base URL
// without trailing "/"), a git index cloned into `registry_cache_dir`/<name> for `git` ones.
// The access token goes only to the cloud service's own registry (see access_token_policy).
// Sends nothing and creates nothing. A source that cannot be built fails the whole set with
// ParseError "Registry '{}' could not be constructed: {}".
std::expected<RegistrySet, RegistryError>
build_registry_client(std::span<const config::RegistrySourceConfig> sources,
                      const std::filesystem::path& registry_cache_dir,
                      const std::optional<std::string>& access_token);

// The time-out of the API registries built from now on (none: 30 seconds). For tests.
void set_registry_timeout_for_testing(std::optional<std::chrono::milliseconds> timeout);

// Every registry, or those whose name is exactly the pinned one (UnknownRegistry when none
// is).
std::expected<std::vector<const PackageRegistry*>, RegistryError>
select_registries(const RegistrySet& set, const std::optional<std::string>& pinned);

// The entries of the first registry that lists any; PackageNotFound when none does. Any error
// other than PackageNotFound stops the walk.
std::expected<std::vector<RegistryEntry>, RegistryError>
registry_set_get_versions(const RegistrySet& set, std::string_view name);

// The build of the first selected registry that has the version for this host;
// VersionNotFound when none has. Errors other than PackageNotFound and VersionNotFound stop
// the walk.
std::expected<RegistryEntry, RegistryError>
registry_set_get_version(const RegistrySet& set, std::string_view name, std::string_view version,
                         const std::optional<std::string>& pinned);

// Every registry's matches in configuration order; a registry that cannot be reached or
// answers with an error status (NetworkError), or a git index that could not be cloned, adds
// nothing; any other failure ends the search with its error.
std::expected<std::vector<RegistryEntry>, RegistryError>
registry_set_search(const RegistrySet& set, std::string_view query);

} // namespace zel::core
