// The package manager's store and project facade as the desktop opens them for one
// operation: the configuration read afresh (cloud registry included), the store with its
// folders made, and for project work the project's package folders.
#pragma once

#include <expected>
#include <filesystem>
#include <memory>

#include "desktop/records/app_error.hpp"
#include "zel/config/config.hpp"
#include "zel/core/project/project.hpp"
#include "zel/core/store/storage.hpp"

namespace desktop::packages {

struct OpenedPackageStore {
  std::shared_ptr<const ::zel::config::Config> config;
  std::shared_ptr<const ::zel::core::StorageManager> store;
};

// package_error with the configuration's own message, or "Failed to initialize package
// storage: {}" (also logged as a warning) when the store's folders cannot be made.
std::expected<OpenedPackageStore, AppError> open_package_store();

// The project at `root` over a freshly opened store, with the stored access token: the
// store's error unchanged, or package_error "Failed to initialize package manager: {}" (also
// logged as a warning) with the whole chain of causes.
std::expected<::zel::core::PackageProject, AppError>
create_package_manager(std::filesystem::path root);

} // namespace desktop::packages
