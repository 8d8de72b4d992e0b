#include "desktop/commands/zel/package_store.hpp"

#include "base/log/log.hpp"
#include "zel/config/load.hpp"

namespace desktop::commands {
namespace {

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::zel";

AppError package_error(std::string message) {
  return AppError{ErrorCode::PackageError, std::move(message), std::nullopt};
}

} // namespace

std::expected<OpenedPackageStore, AppError> open_package_store() {
  auto config = zel::config::load_config();
  if (!config)
    return std::unexpected(package_error(config.error().message()));
  auto store = zel::core::init_package_storage(config->storage);
  if (!store) {
    base::log::warn(kTarget, "Failed to initialize package storage: {}", store.error().message());
    return std::unexpected(
        package_error("Failed to initialize package storage: " + store.error().message()));
  }
  return OpenedPackageStore{std::make_shared<const zel::config::Config>(std::move(*config)),
                            std::make_shared<const zel::core::StorageManager>(std::move(*store))};
}

} // namespace desktop::commands
