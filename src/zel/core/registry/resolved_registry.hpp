// A registry whose answers were looked up beforehand: the build of each dependency, answered
// from memory, so that an install that resolved every registry dependency first does not ask
// the registries a second time.
#pragma once

#include "zel/core/registry/package_registry.hpp"

#include <map>
#include <string>

namespace zel::core {

class ResolvedRegistry final : public PackageRegistry {
public:
  // The builds by package name, each the answer to the version that was asked for.
  explicit ResolvedRegistry(std::map<std::string, RegistryEntry> builds)
      : builds_(std::make_move_iterator(builds.begin()), std::make_move_iterator(builds.end())) {}

  // Nothing is searched: a search finds nothing.
  std::expected<SearchResults, RegistryError> search(std::string_view query) const override;
  std::expected<std::vector<RegistryEntry>, RegistryError>
  get_versions(std::string_view name) const override;
  // The build held for the package, which answered this version text when it was looked up;
  // VersionNotFound for a package it does not hold.
  std::expected<RegistryEntry, RegistryError> get_version(std::string_view name,
                                                          std::string_view version) const override;
  std::expected<void, RegistryError> refresh() const override { return {}; }
  std::string_view name() const override { return "resolved"; }

private:
  std::map<std::string, RegistryEntry, std::less<>> builds_;
};

} // namespace zel::core
