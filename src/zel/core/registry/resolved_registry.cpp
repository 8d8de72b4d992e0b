#include "zel/core/registry/resolved_registry.hpp"

namespace zel::core {

std::expected<SearchResults, RegistryError> ResolvedRegistry::search(std::string_view) const {
  return SearchResults{};
}

std::expected<std::vector<RegistryEntry>, RegistryError>
ResolvedRegistry::get_versions(std::string_view name) const {
  const auto found = builds_.find(name);
  if (found == builds_.end())
    return std::vector<RegistryEntry>{};
  return std::vector<RegistryEntry>{found->second};
}

std::expected<RegistryEntry, RegistryError>
ResolvedRegistry::get_version(std::string_view name, std::string_view version) const {
  const auto found = builds_.find(name);
  if (found == builds_.end())
    return std::unexpected(
        RegistryError(RegistryError::VersionNotFound{std::string(name), std::string(version)}));
  return found->second;
}

} // namespace zel::core
