#include "desktop/packages/package_config.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "base/endpoints/endpoints.hpp"
#include "base/log/log.hpp"
#include "base/text/trim.hpp"
#include "desktop/api/credentials_store.hpp"
#include "zel/config/load.hpp"
#include "zel/config/save.hpp"

namespace desktop::packages {

std::string normalize_registry_url(std::string_view url) {
  std::string_view trimmed = base::text::trim_whitespace(url);
  while (trimmed.ends_with('/'))
    trimmed.remove_suffix(1);
  std::string normalized(trimmed);
  for (char& c : normalized) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return normalized;
}

std::expected<::zel::config::Config, PackageBuilderError> load_package_config() {
  auto config = ::zel::config::load_config();
  if (!config)
    return std::unexpected(
        PackageBuilderError{"Failed to load ZEL config: " + config.error().message()});

  ::zel::config::RegistrySourceConfig cloud{std::string(kDefaultRegistryName),
                                            base::endpoints::cloud_registry_url(),
                                            ::zel::config::RegistryType::Api};
  const std::string wanted = normalize_registry_url(cloud.url);
  auto& registries = config->registries;
  const bool present = std::any_of(registries.begin(), registries.end(), [&](const auto& r) {
    return normalize_registry_url(r.url) == wanted;
  });
  if (present)
    return std::move(*config);

  const bool name_taken = std::any_of(registries.begin(), registries.end(),
                                      [](const auto& r) { return r.name == kDefaultRegistryName; });
  if (name_taken)
    cloud.name = std::string(kRenamedDefaultRegistryName);
  registries.push_back(std::move(cloud));

  base::log::info(kZelTarget, "Persisting default Brackenfold registry to ~/.zel/config.toml");
  if (auto saved = ::zel::config::save_user_config(*config); !saved)
    base::log::warn(kZelTarget,
                    "Failed to persist default registry (proceeding with in-memory): {}",
                    saved.error().message());
  return std::move(*config);
}

std::optional<std::string> stored_access_token() {
  auto credentials = api::get_credentials();
  if (!credentials || !*credentials)
    return std::nullopt;
  return (*credentials)->access_token;
}

std::expected<::zel::core::RegistrySet, PackageBuilderError> open_registry_set() {
  auto config = load_package_config();
  if (!config)
    return std::unexpected(std::move(config.error()));
  if (base::log::enabled(kZelTarget, base::log::Level::Debug)) {
    std::string listed;
    for (const auto& registry : config->registries)
      listed += fmt::format("{}{} <{}>", listed.empty() ? "" : ", ", registry.name, registry.url);
    base::log::debug(kZelTarget, "Registry set ({}): {}", config->registries.size(), listed);
  }
  auto set = ::zel::core::build_registry_client(
      config->registries, config->storage.registry_cache_dir, stored_access_token());
  if (!set) {
    // The builder names the registry that could not be built in its own text.
    const auto* parse = set.error().get_if<::zel::core::RegistryError::ParseError>();
    return std::unexpected(PackageBuilderError{"Invalid registry configuration: " +
                                               (parse ? parse->text : set.error().message())});
  }
  return std::move(*set);
}

} // namespace desktop::packages
