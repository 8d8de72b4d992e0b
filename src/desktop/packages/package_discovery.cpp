#include "desktop/packages/package_discovery.hpp"

#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "desktop/packages/fetch_manifest.hpp"
#include "desktop/packages/hook_runner.hpp"
#include "desktop/packages/package_config.hpp"
#include "desktop/packages/package_env_vars.hpp"
#include "desktop/packages/package_spec.hpp"

namespace desktop::packages {

std::expected<std::vector<ResolvedPackage>, AppError>
resolve_package_specs(const std::vector<std::string>& specs,
                      const std::optional<std::string>& target_id, const RunPackages& run) {
  base::log::debug(kZelTarget, "Resolving {} package specs", specs.size());
  auto resolver = open_package_resolver(target_id);
  if (!resolver)
    return std::unexpected(std::move(resolver.error()));
  resolver->registries = run.registries;
  std::vector<ResolvedPackage> resolved;
  resolved.reserve(specs.size());
  for (const std::string& spec : specs) {
    if (auto local = resolve_package_spec(*resolver, spec)) {
      resolved.push_back(std::move(*local));
      continue;
    }
    auto fetched = fetch_manifest(*resolver, spec);
    if (!fetched && run.installed_instead) {
      const auto parts = split_package_spec(spec);
      if (auto version = run.installed_instead(parts.name, parts.version)) {
        const std::string installed = std::string(parts.name) + "@" + *version;
        if (auto local = resolve_package_spec(*resolver, installed)) {
          base::log::debug(kZelTarget, "Package spec {} resolved to the installed {}", spec,
                           installed);
          resolved.push_back(std::move(*local));
          continue;
        }
      }
    }
    if (!fetched) {
      base::log::debug(kZelTarget, "Skipping unresolvable package spec {}: {}", spec,
                       fetched.error().message);
      continue;
    }
    resolved.push_back(std::move(*fetched));
  }
  return resolved;
}

std::expected<std::vector<PackageEnvVar>, AppError>
collect_package_env_vars(const std::optional<std::string>& target_id,
                         const std::vector<std::string>& specs, bool expand,
                         const RunPackages& run) {
  auto resolved = resolve_package_specs(specs, target_id, run);
  if (!resolved)
    return std::unexpected(std::move(resolved.error()));
  std::vector<PackageEnvVar> rows;
  for (const auto& package : *resolved)
    flatten_package_env_vars(package.manifest, base::text::path_to_utf8_lossy(package.root), expand,
                             package.dev, rows);
  base::log::debug(kZelTarget, "Found {} package env vars", rows.size());
  return rows;
}

std::expected<PackageDiscovery, AppError>
discover_packages(const std::vector<std::string>& package_specs,
                  const std::optional<std::string>& target_id) {
  auto resolved = resolve_package_specs(package_specs, target_id);
  if (!resolved)
    return std::unexpected(std::move(resolved.error()));
  PackageDiscovery discovery;
  for (const auto& package : *resolved) {
    flatten_package_env_vars(package.manifest, base::text::path_to_utf8_lossy(package.root), false,
                             package.dev, discovery.env_vars);
    auto hooks = list_package_hooks(package.manifest);
    if (!hooks.empty())
      discovery.hooks[package.name] = std::move(hooks);
  }
  return discovery;
}

} // namespace desktop::packages
