// The package store itself: what is installed, removing one installed
// version, and showing one version's folder in the file manager.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include "desktop/packages/package_types.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/unit.hpp"
#include "zel/core/store/storage.hpp"

namespace desktop::packages {

// One installed package as the front-end lists it: its slug, source "local", always
// compatible, the lowest Houdini version its requirement admits.
ZelPackage installed_to_zel_package(const ::zel::core::InstalledPackage& installed);

// Every installed package of the store, in the store's order.
std::expected<std::vector<ZelPackage>, AppError> list_installed_zel_packages();

// Removes `{name}@{version}` from the store: a developer link as a link, a folder with its
// content. A name or version that is not one plain folder name is refused before the store is
// opened (validation_error naming it); every store failure is package_error "Failed to remove
// package: {}".
std::expected<Unit, AppError> remove_installed_version(const std::string& package_name,
                                                       const std::string& package_version);

// Shows the store folder of a version (`{slug}@{version}`, a "creator/" prefix dropped) in the
// file manager; the folder must exist.
std::expected<Unit, AppError> open_package_install_dir(const std::string& package_name,
                                                       const std::string& package_version);

} // namespace desktop::packages
