#include "desktop/commands/zel/package_config.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/endpoints/endpoints.hpp"
#include "base/log/log.hpp"
#include "desktop/api/credentials_store.hpp"
#include "zel/config/load.hpp"
#include "zel/config/save.hpp"

namespace desktop::commands {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::zel";

std::string comparable_url(std::string_view url) {
  const auto first = url.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos)
    return {};
  url = url.substr(first, url.find_last_not_of(" \t\r\n") - first + 1);
  while (url.ends_with('/'))
    url.remove_suffix(1);
  std::string out(url);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return out;
}

} // namespace

std::expected<zel::config::Config, std::string> load_package_config() {
  auto config = zel::config::load_config();
  if (!config)
    return std::unexpected("Failed to load ZEL config: " + config.error().message());
  const std::string cloud = base::endpoints::cloud_registry_url();
  const bool present =
      std::any_of(config->registries.begin(), config->registries.end(), [&](const auto& source) {
        return comparable_url(source.url) == comparable_url(cloud);
      });
  if (present)
    return std::move(*config);
  const bool name_taken =
      std::any_of(config->registries.begin(), config->registries.end(),
                  [](const auto& source) { return source.name == "brackenfold"; });
  config->registries.push_back(zel::config::RegistrySourceConfig{
      name_taken ? "brackenfold-default" : "brackenfold", cloud, zel::package::RegistryType::Api});
  base::log::info(kTarget, "Persisting default Brackenfold registry to ~/.zel/config.toml");
  if (auto saved = zel::config::save_user_config(*config); !saved)
    base::log::warn(kTarget, "Failed to persist default registry (proceeding with in-memory): {}",
                    saved.error().message());
  return std::move(*config);
}

std::expected<zel::core::RegistrySet, std::string> open_registry_set() {
  auto config = load_package_config();
  if (!config)
    return std::unexpected(std::move(config.error()));
  std::optional<std::string> token;
  if (auto stored = api::get_credentials(); stored && *stored)
    token = (*stored)->access_token;
  auto set = zel::core::build_registry_client(config->registries,
                                              config->storage.registry_cache_dir, token);
  if (!set)
    return std::unexpected("Invalid registry configuration: " + set.error().message());
  std::vector<std::string> listed;
  for (const auto& source : config->registries)
    listed.push_back(fmt::format("{} <{}>", source.name, source.url));
  base::log::debug(kTarget, "Registry set ({}): {}", listed.size(), fmt::join(listed, ", "));
  return std::move(*set);
}

} // namespace desktop::commands
