// The package manager's store as the desktop opens it for one operation: the configuration
// read from ~/.zel/config.toml and the store with its folders made.
#pragma once

#include <expected>
#include <memory>

#include "desktop/api/types/app_error.hpp"
#include "zel/config/config.hpp"
#include "zel/core/store/storage.hpp"

namespace desktop::commands {

struct OpenedPackageStore {
  std::shared_ptr<const zel::config::Config> config;
  std::shared_ptr<const zel::core::StorageManager> store;
};

// package_error with the configuration's own message, or "Failed to initialize package
// storage: {}" (also logged as a warning) when the store's folders cannot be made.
std::expected<OpenedPackageStore, AppError> open_package_store();

} // namespace desktop::commands
