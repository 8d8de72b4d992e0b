// The registry step of a resolution pass: a package request the project's links and the store
// cannot answer is looked up in the registries (the newest version that is not yanked, when the
// request names none), downloaded and installed into the store.
#pragma once

#include <expected>
#include <string_view>

#include "desktop/packages/package_resolver.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::packages {

inline constexpr std::string_view kFetchManifestTarget = "zel_core::fetch_manifest";

// The registries' newest listed version: semantic versions by precedence, other texts by
// bytes, the later of equal ones; yanked entries are passed over. None when nothing is left.
std::optional<std::string>
newest_listed_version(std::span<const ::zel::core::RegistryEntry> entries);

// package_error "Could not resolve package {package request}: {why}" on any failure; the
// registries are those of the resolver's run, made on first use when it has none.
std::expected<ResolvedPackage, AppError> fetch_manifest(PackageResolver& resolver,
                                                        std::string_view spec);

} // namespace desktop::packages
