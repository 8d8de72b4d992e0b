#include "desktop/packages/installed_packages.hpp"

#include <fmt/format.h>

#include "base/log/log.hpp"
#include "base/log/panic.hpp"
#include "base/text/utf8.hpp"
#include "desktop/packages/package_config.hpp"
#include "desktop/packages/package_store.hpp"
#include "platform/desktop/shell_open.hpp"
#include "zel/core/store/path_segment.hpp"

namespace desktop::packages {
namespace {

namespace fs = std::filesystem;

AppError package_error(std::string message) {
  return AppError{ErrorCode::PackageError, std::move(message), std::nullopt};
}

// A name or version reaches the disk only as one folder name inside the store.
std::expected<void, AppError> check_store_segment(std::string_view what, std::string_view text) {
  if (::zel::core::is_safe_path_segment(text))
    return {};
  return std::unexpected(
      AppError{ErrorCode::ValidationError,
               fmt::format("Invalid package {} '{}': it must not contain '/', '\\', '..' or NUL",
                           what, base::text::to_utf8_lossy(text)),
               std::nullopt});
}

std::string_view slug_of(std::string_view name) {
  const auto slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

} // namespace

ZelPackage installed_to_zel_package(const ::zel::core::InstalledPackage& installed) {
  const auto& info = installed.manifest.package;
  ZelPackage out;
  out.name = ::zel::package::package_path_slug(info.path);
  out.version = info.version;
  out.description = info.description;
  if (!info.authors.empty())
    out.author = info.authors.front();
  out.source = "local";
  out.compatible = true;
  out.houdini_compat = ::zel::package::manifest_houdini_lower_bound(installed.manifest.compat);
  return out;
}

std::expected<std::vector<ZelPackage>, AppError> list_installed_zel_packages() {
  base::log::debug(kZelTarget, "Listing installed ZEL packages");
  auto opened = open_package_store();
  if (!opened)
    return std::unexpected(std::move(opened.error()));
  auto installed = ::zel::core::list_installed_packages(*opened->store);
  if (!installed)
    return std::unexpected(
        package_error("Failed to list packages: " + installed.error().message()));
  base::log::debug(kZelTarget, "Found {} installed packages", installed->size());
  std::vector<ZelPackage> packages;
  packages.reserve(installed->size());
  for (const auto& package : *installed)
    packages.push_back(installed_to_zel_package(package));
  return packages;
}

std::expected<Unit, AppError> remove_installed_version(const std::string& package_name,
                                                       const std::string& package_version) {
  base::log::info(kZelTarget, "Removing ZEL package: {}@{}", package_name, package_version);
  if (auto checked = check_store_segment("name", package_name); !checked)
    return std::unexpected(std::move(checked.error()));
  if (auto checked = check_store_segment("version", package_version); !checked)
    return std::unexpected(std::move(checked.error()));
  auto opened = open_package_store();
  if (!opened)
    return std::unexpected(std::move(opened.error()));
  // One folder name below the packages folder: nothing else can be named, and a link there
  // is removed as a link.
  const auto checked_folder =
      ::zel::core::storage_package_dir(*opened->store, package_name, package_version);
  if (!checked_folder)
    return std::unexpected(
        package_error("Failed to remove package: " + checked_folder.error().message()));
  const fs::path& folder = *checked_folder;
  if (folder.parent_path().lexically_normal() != opened->store->packages_dir().lexically_normal())
    base::panic("a checked package folder left the store: " + folder.string());
  auto removed =
      ::zel::core::remove_installed_package(*opened->store, package_name, package_version);
  if (!removed)
    return std::unexpected(package_error("Failed to remove package: " + removed.error().message()));
  return Unit{};
}

std::expected<Unit, AppError> open_package_install_dir(const std::string& package_name,
                                                       const std::string& package_version) {
  const std::string_view slug = slug_of(package_name);
  if (auto checked = check_store_segment("name", slug); !checked)
    return std::unexpected(std::move(checked.error()));
  if (auto checked = check_store_segment("version", package_version); !checked)
    return std::unexpected(std::move(checked.error()));
  auto opened = open_package_store();
  if (!opened)
    return std::unexpected(std::move(opened.error()));
  const auto folder = ::zel::core::storage_package_dir(*opened->store, slug, package_version);
  std::error_code ec;
  if (!folder || !fs::is_directory(*folder, ec))
    return std::unexpected(
        package_error(fmt::format("Package not found: {}@{}", slug, package_version)));
  if (auto shown = platform::desktop::open_with_default_program(folder->string()); !shown)
    return std::unexpected(AppError{ErrorCode::InternalError,
                                    "Failed to open folder: " + shown.error().message(),
                                    std::nullopt});
  return Unit{};
}

} // namespace desktop::packages
