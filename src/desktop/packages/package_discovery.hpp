// What a project's package requests bring: each package request resolved once (developer
// link, store or registry, downloading what is missing), then the packages' environment variables
// and hooks.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/packages/package_resolver.hpp"
#include "desktop/packages/package_types.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::packages {

// What a run lends the resolution of its package requests: its registries (each package asked
// once in the run), and the installed version it goes on with for a request the registries could
// not resolve (none: the request is left out).
struct RunPackages {
  std::shared_ptr<RunRegistries> registries;
  std::function<std::optional<std::string>(std::string_view name,
                                           std::optional<std::string_view> wanted)>
      installed_instead;
};

// The resolved package requests in package request order, repeats included; a package request that
// cannot be resolved is logged at debug and left out. Fails only when the store cannot be opened.
std::expected<std::vector<ResolvedPackage>, AppError>
resolve_package_specs(const std::vector<std::string>& specs,
                      const std::optional<std::string>& target_id, const RunPackages& run = {});

// The `[runtime]` rows of every resolved package request, in package request order (see
// flatten_package_env_vars).
std::expected<std::vector<PackageEnvVar>, AppError>
collect_package_env_vars(const std::optional<std::string>& target_id,
                         const std::vector<std::string>& specs, bool expand,
                         const RunPackages& run = {});

// The rows as written (placeholders kept) and the `bf_` hooks by package path.
std::expected<PackageDiscovery, AppError>
discover_packages(const std::vector<std::string>& package_specs,
                  const std::optional<std::string>& target_id);

} // namespace desktop::packages
