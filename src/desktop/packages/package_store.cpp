#include "desktop/packages/package_store.hpp"

#include "base/log/log.hpp"
#include "desktop/packages/package_config.hpp"
#include "desktop/records/error_chain.hpp"

namespace desktop::packages {
namespace {

AppError package_error(std::string message) {
  return AppError{ErrorCode::PackageError, std::move(message), std::nullopt};
}

} // namespace

std::expected<OpenedPackageStore, AppError> open_package_store() {
  auto config = load_package_config();
  if (!config)
    return std::unexpected(package_error(config.error().message()));
  auto store = ::zel::core::init_package_storage(config->storage);
  if (!store) {
    const std::string text = records::format_error_chain(store.error());
    base::log::warn(kZelTarget, "Failed to initialize package storage: {}", text);
    return std::unexpected(package_error("Failed to initialize package storage: " + text));
  }
  return OpenedPackageStore{std::make_shared<const ::zel::config::Config>(std::move(*config)),
                            std::make_shared<const ::zel::core::StorageManager>(std::move(*store))};
}

std::expected<::zel::core::PackageProject, AppError>
create_package_manager(std::filesystem::path root) {
  auto opened = open_package_store();
  if (!opened)
    return std::unexpected(std::move(opened.error()));
  auto project = ::zel::core::open_project_with_options(root, opened->store, opened->config,
                                                        stored_access_token());
  if (!project) {
    const std::string text = records::format_error_chain(project.error());
    base::log::warn(kZelTarget, "Failed to initialize package manager: {}", text);
    return std::unexpected(package_error("Failed to initialize package manager: " + text));
  }
  return std::move(*project);
}

} // namespace desktop::packages
