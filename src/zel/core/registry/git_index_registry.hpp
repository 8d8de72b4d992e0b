// A registry kept as a package index in a git repository (`GitIndexRegistry`): a shallow clone
// in the registry cache folder, with `config.json` at its root and one file of JSON lines per
// package at <creator>/<slug>.json. The clone is made when first needed, pulled only on
// refresh, and otherwise every answer comes from the files.
#pragma once

#include "zel/core/registry/package_registry.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zel::core {

class GitIndexRegistry final : public PackageRegistry {
public:
  GitIndexRegistry(std::string name, std::string url, std::filesystem::path path);

  std::expected<SearchResults, RegistryError> search(std::string_view query) const override;
  std::expected<std::vector<RegistryEntry>, RegistryError>
  get_versions(std::string_view name) const override;
  std::expected<RegistryEntry, RegistryError> get_version(std::string_view name,
                                                          std::string_view version) const override;
  // Clones or pulls, whether or not the index is there.
  std::expected<void, RegistryError> refresh() const override;
  std::string_view name() const override { return name_; }

  const std::string& url() const { return url_; }
  // The folder of the local clone.
  const std::filesystem::path& path() const { return path_; }

  // Pulls a working copy (fast-forward only), or clones into `path` when there is none.
  std::expected<void, RegistryError> sync_index() const;

private:
  // Syncs when the index is not present.
  std::expected<void, RegistryError> ensure_index() const;

  std::string name_;
  std::string url_;
  std::filesystem::path path_;
};

// Whether `<path>/config.json` exists; any failure to tell counts as no.
bool registry_index_present(const GitIndexRegistry& registry);

} // namespace zel::core
