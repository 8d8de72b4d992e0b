// The commands that ask the configured registries: search, the versions of one package, and
// whether one version suits a Houdini version.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "desktop/context/command_context.hpp"
#include "desktop/packages/package_types.hpp"
#include "desktop/records/app_error.hpp"
#include "zel/core/registry/registry_entry.hpp"

namespace desktop::commands {

// Source "registry", compatible unless yanked, the platform key as text (null: universal).
packages::ZelPackage registry_entry_to_zel_package(const ::zel::core::RegistryEntry& entry);

// Every registry's results in configuration order, yanked ones marked incompatible; a
// registry that cannot be reached adds nothing, any other failure fails the search.
std::expected<std::vector<packages::ZelPackage>, AppError>
zel_search_packages(const context::CommandContext& context, std::string query);

// The first registry's versions of the package that lists it, yanked ones left out.
std::expected<std::vector<packages::ZelPackage>, AppError>
zel_get_package_versions(const context::CommandContext& context, std::string package_name);

// Whether `packageVersion` (exactly as listed) suits `houdiniVersion`.
std::expected<packages::CompatibilityResult, AppError>
zel_check_compatibility(const context::CommandContext& context, std::string package_name,
                        std::string package_version, std::string houdini_version);

} // namespace desktop::commands
