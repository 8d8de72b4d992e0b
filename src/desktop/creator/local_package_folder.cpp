#include "desktop/creator/local_package_folder.hpp"

#include <filesystem>

#include <fmt/format.h>

#include "base/fs/atomic_write.hpp"
#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "desktop/creator/manifest.hpp"
#include "desktop/packages/package_manifest.hpp"
#include "platform/fs/file.hpp"
#include "platform/os_error.hpp"
#include "zel/package/houdini_requirement.hpp"
#include "zel/package/package_path.hpp"
#include "zel/package/scaffold.hpp"

namespace desktop::creator {
namespace {

namespace fs = std::filesystem;
namespace package = ::zel::package;

constexpr std::string_view kTarget = "brackenfold_desktop_lib::commands::creator::local_package";

AppError validation(std::string message) {
  return AppError{ErrorCode::ValidationError, std::move(message), std::nullopt};
}

AppError filesystem(std::string what, const std::error_code& error) {
  return AppError{ErrorCode::FilesystemError,
                  fmt::format("{}: {}", what, platform::os_error_text(error)), std::nullopt};
}

LocalPackageInfo info_of(const package::PackageManifest& manifest, const std::string& path) {
  return LocalPackageInfo{manifest.package.name,
                          manifest.package.path.text(),
                          manifest.package.version,
                          manifest.package.description,
                          path,
                          true};
}

// A starter file, unless the folder already has one by that name.
std::expected<void, AppError> write_new_file(const fs::path& file, const std::string& text) {
  auto fd = platform::fs::create_new(file, 0644);
  if (!fd) {
    if (fd.error() == std::errc::file_exists)
      return {};
    return std::unexpected(filesystem(
        fmt::format("Failed to write {}", base::text::path_to_utf8_lossy(file)), fd.error()));
  }
  if (auto written = platform::fs::write_all(fd->get(), text.data(), text.size()); !written)
    return std::unexpected(filesystem(
        fmt::format("Failed to write {}", base::text::path_to_utf8_lossy(file)), written.error()));
  return {};
}

} // namespace

std::expected<LocalPackageInfo, AppError> validate_local_package(const std::string& path) {
  const fs::path folder(path);
  std::error_code ec;
  const auto status = fs::status(folder, ec);
  if (ec || !fs::exists(status))
    return std::unexpected(validation(fmt::format("Path does not exist: {}", path)));
  if (!fs::is_directory(status))
    return std::unexpected(validation(fmt::format("Path is not a directory: {}", path)));
  auto manifest = packages::read_package_manifest_if_present(folder);
  if (!manifest)
    return std::unexpected(std::move(manifest.error()));
  if (*manifest)
    return info_of(**manifest, path);
  const std::string name =
      base::text::path_to_utf8_lossy(folder.lexically_normal().filename().empty()
                                         ? folder.lexically_normal().parent_path().filename()
                                         : folder.lexically_normal().filename());
  return LocalPackageInfo{name, "", "", std::nullopt, path, false};
}

std::expected<LocalPackageInfo, AppError> init_local_package(NewLocalPackage request) {
  auto& [path, package_path, name, description, version, houdini_min, houdini_max, bare] = request;
  auto parsed = package::parse_package_path(package_path);
  if (!parsed)
    return std::unexpected(validation(
        fmt::format("Invalid package path '{}': {}", package_path, parsed.error().message())));
  const fs::path folder(path);
  std::error_code ec;
  if (fs::exists(folder, ec) && !fs::is_directory(folder, ec))
    return std::unexpected(validation(fmt::format("Path is not a directory: {}", path)));
  if (fs::exists(folder / "zel.toml", ec))
    return std::unexpected(validation(fmt::format("A zel.toml already exists at {}", path)));

  auto manifest =
      package::new_package_manifest(std::move(*parsed), std::move(name), version.value_or("0.1.0"),
                                    std::move(description), {}, std::nullopt);
  if (auto requirement = houdini_compat_from_bounds(houdini_min, houdini_max)) {
    auto range = package::parse_houdini_range(*requirement);
    if (!range)
      return std::unexpected(validation(
          fmt::format("Invalid Houdini range '{}': {}", *requirement, range.error().message())));
    manifest.compat.houdini = std::move(*range);
  }

  const package::PackageTemplate scaffold =
      package::render_package_template(manifest, bare.value_or(false));
  fs::create_directories(folder, ec);
  if (ec)
    return std::unexpected(filesystem("Failed to create package folder", ec));
  for (const std::string& directory : scaffold.directories) {
    fs::create_directories(folder / directory, ec);
    if (ec)
      return std::unexpected(filesystem(fmt::format("Failed to create {}", directory), ec));
  }
  for (const auto& [relative, text] : scaffold.files) {
    if (relative == "zel.toml")
      continue;
    if (auto written = write_new_file(folder / relative, text); !written)
      return std::unexpected(std::move(written.error()));
  }
  // The manifest last, so that a folder that got one holds the whole scaffold.
  if (auto written = base::fs::atomic_write(folder / "zel.toml", scaffold.files.at("zel.toml"));
      !written)
    return std::unexpected(filesystem("Failed to write zel.toml", written.error()));
  base::log::info(kTarget, "Initialized package {} at {}", package_path, path);
  return info_of(manifest, path);
}

} // namespace desktop::creator
