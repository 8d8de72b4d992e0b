#include "desktop/commands/packages/registry_commands.hpp"

#include <optional>

#include "base/log/log.hpp"
#include "base/text/trim.hpp"
#include "desktop/packages/houdini_compat.hpp"
#include "desktop/packages/package_config.hpp"
#include "zel/package/package_path.hpp"

namespace desktop::commands {
namespace {

AppError error(ErrorCode code, std::string message) {
  return AppError{code, std::move(message), std::nullopt};
}

bool blank(std::string_view text) {
  return base::text::trim_whitespace(text).empty();
}

// The registry set of a lookup: a builder failure is internal_error with its text, an empty
// set package_error with `empty_text`.
std::expected<::zel::core::RegistrySet, AppError> registries_for(std::string_view empty_text) {
  auto set = packages::open_registry_set();
  if (!set)
    return std::unexpected(error(ErrorCode::InternalError, set.error().message()));
  if (set->size() == 0)
    return std::unexpected(error(ErrorCode::PackageError, std::string(empty_text)));
  return std::move(*set);
}

// A name no package can have is the caller's mistake, not a registry failure: refused with its
// reason before any registry is asked.
std::optional<AppError> refuse_impossible_name(const std::string& package_name) {
  if (auto path = ::zel::package::parse_package_path(package_name); !path)
    return error(ErrorCode::ValidationError, "Invalid package name: " + path.error().message());
  return std::nullopt;
}

} // namespace

packages::ZelPackage registry_entry_to_zel_package(const ::zel::core::RegistryEntry& entry) {
  packages::ZelPackage out;
  out.name = entry.name;
  out.version = entry.vers;
  out.description = entry.description;
  out.author = entry.author;
  out.source = "registry";
  out.compatible = !entry.yanked;
  out.houdini_compat = entry.houdini_compat;
  if (entry.platform)
    out.platform = ::zel::core::build_platform_string(*entry.platform);
  out.created_at = entry.created_at;
  return out;
}

std::expected<std::vector<packages::ZelPackage>, AppError>
zel_search_packages(const context::CommandContext&, std::string query) {
  if (blank(query))
    return std::unexpected(error(ErrorCode::ValidationError, "Query must not be empty"));
  base::log::debug(packages::kZelTarget, "Searching registries for '{}'", query);
  auto set = registries_for("No registries configured. Add a registry with ZEL first.");
  if (!set)
    return std::unexpected(std::move(set.error()));
  auto found = ::zel::core::registry_set_search(*set, query);
  if (!found)
    return std::unexpected(
        error(ErrorCode::PackageError, "Registry search failed: " + found.error().message()));
  std::vector<packages::ZelPackage> results;
  for (const auto& entry : *found)
    results.push_back(registry_entry_to_zel_package(entry));
  base::log::debug(packages::kZelTarget, "Search returned {} results", results.size());
  return results;
}

std::expected<std::vector<packages::ZelPackage>, AppError>
zel_get_package_versions(const context::CommandContext&, std::string package_name) {
  if (blank(package_name))
    return std::unexpected(error(ErrorCode::ValidationError, "Package name must not be empty"));
  if (auto refused = refuse_impossible_name(package_name))
    return std::unexpected(std::move(*refused));
  base::log::debug(packages::kZelTarget, "Fetching versions for package '{}'", package_name);
  auto set = registries_for("No registries configured");
  if (!set)
    return std::unexpected(std::move(set.error()));
  auto entries = ::zel::core::registry_set_get_versions(*set, package_name);
  if (!entries)
    return std::unexpected(
        error(ErrorCode::PackageError, "Failed to query registry: " + entries.error().message()));
  std::vector<packages::ZelPackage> versions;
  for (const auto& entry : *entries) {
    if (!entry.yanked)
      versions.push_back(registry_entry_to_zel_package(entry));
  }
  return versions;
}

std::expected<packages::CompatibilityResult, AppError>
zel_check_compatibility(const context::CommandContext&, std::string package_name,
                        std::string package_version, std::string houdini_version) {
  if (blank(package_name) || blank(houdini_version))
    return std::unexpected(
        error(ErrorCode::ValidationError, "Invalid arguments for compatibility check"));
  if (auto refused = refuse_impossible_name(package_name))
    return std::unexpected(std::move(*refused));
  auto set = registries_for("No registries configured");
  if (!set)
    return std::unexpected(std::move(set.error()));
  auto entries = ::zel::core::registry_set_get_versions(*set, package_name);
  if (!entries)
    return std::unexpected(
        error(ErrorCode::PackageError, "Failed to query registry: " + entries.error().message()));
  const ::zel::core::RegistryEntry* listed = nullptr;
  for (const auto& entry : *entries) {
    if (entry.vers == package_version) {
      listed = &entry;
      break;
    }
  }
  if (listed == nullptr)
    return std::unexpected(error(ErrorCode::PackageError, "Package not found in registry"));
  if (!listed->houdini_compat)
    return packages::CompatibilityResult{true, std::nullopt, std::nullopt};
  const std::string& requirement = *listed->houdini_compat;
  const bool compatible = packages::houdini_version_satisfies(houdini_version, requirement);
  packages::CompatibilityResult result{compatible, std::nullopt, requirement};
  if (!compatible)
    result.reason = "Package requires Houdini " + requirement;
  return result;
}

} // namespace desktop::commands
