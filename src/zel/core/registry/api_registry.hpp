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

  std::expected<SearchResults, RegistryError> search(std::string_view query) const override;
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
  std::string name_;
  std::string base_url_;
  base::http::Client client_;
};

} // namespace zel::core
