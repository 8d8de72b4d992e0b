#include "zel/core/registry/registry_set.hpp"

#include "base/endpoints/endpoints.hpp"
#include "base/http/header.hpp"
#include "zel/core/package_http_client.hpp"
#include "zel/core/registry/access_token_policy.hpp"
#include "zel/core/registry/api_registry.hpp"
#include "zel/core/registry/git_index_registry.hpp"
#include "zel/core/registry/git_source_checks.hpp"

#include <fmt/format.h>

#include <atomic>
#include <cstdint>

namespace zel::core {
namespace {

constexpr std::chrono::seconds kRegistryTimeout{30};

// Milliseconds, set by tests that stand a silent registry up; 0: the time-out above.
std::atomic<std::int64_t> registry_timeout_ms_for_testing{0};

RegistryError parse_error(std::string text) {
  return RegistryError(RegistryError::ParseError{std::move(text)});
}

std::string without_trailing_slashes(std::string url) {
  while (!url.empty() && url.back() == '/')
    url.pop_back();
  return url;
}

std::expected<std::unique_ptr<PackageRegistry>, RegistryError>
build_api_registry(const config::RegistrySourceConfig& source,
                   const std::optional<std::string>& access_token) {
  base::http::ClientOptions options = package_http_client(kRegistryTimeout);
  if (const std::int64_t shorter = registry_timeout_ms_for_testing.load(); shorter > 0)
    options.timeout = std::chrono::milliseconds(shorter);
  options.max_body_bytes = kMaxRegistryAnswerBytes;
  if (access_token && access_token_allowed(source.url, base::endpoints::cloud_api_origin())) {
    std::string value = "Bearer " + *access_token;
    if (!base::http::is_valid_header_value(value))
      return std::unexpected(
          parse_error("invalid auth token for registry: failed to parse header value"));
    options.default_headers.emplace_back("authorization", std::move(value), true);
  }
  return std::make_unique<ApiRegistry>(source.name, without_trailing_slashes(source.url),
                                       base::http::Client(std::move(options)));
}

std::expected<std::unique_ptr<PackageRegistry>, RegistryError>
build_git_registry(const config::RegistrySourceConfig& source,
                   const std::filesystem::path& registry_cache_dir) {
  if (auto problem = git_registry_name_problem(source.name))
    return std::unexpected(parse_error(*problem));
  if (auto problem = git_url_problem(source.url))
    return std::unexpected(parse_error(*problem));
  return std::make_unique<GitIndexRegistry>(source.name, source.url,
                                            registry_cache_dir / source.name);
}

bool is_absence(const RegistryError& error, bool version_too) {
  return error.is<RegistryError::PackageNotFound>() ||
         (version_too && error.is<RegistryError::VersionNotFound>());
}

} // namespace

void set_registry_timeout_for_testing(std::optional<std::chrono::milliseconds> timeout) {
  registry_timeout_ms_for_testing.store(timeout ? timeout->count() : 0);
}

std::expected<RegistrySet, RegistryError>
build_registry_client(std::span<const config::RegistrySourceConfig> sources,
                      const std::filesystem::path& registry_cache_dir,
                      const std::optional<std::string>& access_token) {
  std::vector<std::unique_ptr<PackageRegistry>> registries;
  registries.reserve(sources.size());
  for (const config::RegistrySourceConfig& source : sources) {
    auto registry = source.type == config::RegistryType::Git
                        ? build_git_registry(source, registry_cache_dir)
                        : build_api_registry(source, access_token);
    if (!registry)
      return std::unexpected(parse_error(fmt::format("Registry '{}' could not be constructed: {}",
                                                     source.name, registry.error().message())));
    registries.push_back(std::move(*registry));
  }
  return RegistrySet(std::move(registries));
}

std::expected<std::vector<const PackageRegistry*>, RegistryError>
select_registries(const RegistrySet& set, const std::optional<std::string>& pinned) {
  std::vector<const PackageRegistry*> selected;
  for (const auto& registry : set.registries())
    if (!pinned || registry->name() == *pinned)
      selected.push_back(registry.get());
  if (pinned && selected.empty())
    return std::unexpected(RegistryError(RegistryError::UnknownRegistry{*pinned}));
  return selected;
}

std::expected<std::vector<RegistryEntry>, RegistryError>
registry_set_get_versions(const RegistrySet& set, std::string_view name) {
  for (const auto& registry : set.registries()) {
    auto entries = registry->get_versions(name);
    if (entries && !entries->empty())
      return entries;
    if (!entries && !is_absence(entries.error(), false))
      return entries;
  }
  return std::unexpected(RegistryError(RegistryError::PackageNotFound{std::string(name)}));
}

std::expected<RegistryEntry, RegistryError>
registry_set_get_version(const RegistrySet& set, std::string_view name, std::string_view version,
                         const std::optional<std::string>& pinned) {
  auto selected = select_registries(set, pinned);
  if (!selected)
    return std::unexpected(std::move(selected.error()));
  for (const PackageRegistry* registry : *selected) {
    auto entry = registry->get_version(name, version);
    if (entry || !is_absence(entry.error(), true))
      return entry;
  }
  return std::unexpected(
      RegistryError(RegistryError::VersionNotFound{std::string(name), std::string(version)}));
}

std::expected<std::vector<RegistryEntry>, RegistryError>
registry_set_search(const RegistrySet& set, std::string_view query) {
  std::vector<RegistryEntry> found;
  for (const auto& registry : set.registries()) {
    auto results = registry->search(query);
    if (!results) {
      if (results.error().is<RegistryError::NetworkError>() || results.error().unreachable())
        continue;
      return std::unexpected(std::move(results.error()));
    }
    for (RegistryEntry& entry : results->packages)
      found.push_back(std::move(entry));
  }
  return found;
}

} // namespace zel::core
