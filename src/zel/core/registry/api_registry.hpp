// A registry reached over its HTTP API (`ApiRegistry`): GET {base}/packages?q=, {base}/packages/
// {name} and {base}/packages/{name}/{version}, answered with JSON. Every call is a fresh
// request; nothing is cached.
#pragma once

#include "base/http/client.hpp"
#include "zel/core/registry/package_registry.hpp"

#include <string>

namespace zel::core {

class ApiRegistry final : public PackageRegistry {
public:
  // `base_url` without trailing "/"; the client carries the user agent, the time-out and,
  // where allowed, the access token.
  ApiRegistry(std::string name, std::string base_url, base::http::Client client);

  // A 404 is no matches, as the package picker takes it.
  std::expected<SearchResults, RegistryError> search(std::string_view query) const override;
  // The same, except that a 404 is the error it is (naming the status): to someone who asked
  // for a search, it says that the address is no registry's rather than that nothing matched.
  std::expected<SearchResults, RegistryError> search_or_not_found(std::string_view query) const;
  std::expected<std::vector<RegistryEntry>, RegistryError>
  get_versions(std::string_view name) const override;
  std::expected<RegistryEntry, RegistryError> get_version(std::string_view name,
                                                          std::string_view version) const override;
  // Nothing to bring up to date.
  std::expected<void, RegistryError> refresh() const override;
  std::string_view name() const override { return name_; }

  const std::string& base_url() const { return base_url_; }
  const base::http::Client& client() const { return client_; }

private:
  std::expected<SearchResults, RegistryError> search_with(std::string_view query,
                                                          bool not_found_is_empty) const;

  std::string name_;
  std::string base_url_;
  base::http::Client client_;
};

} // namespace zel::core
