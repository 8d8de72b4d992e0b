#include "zel/core/store/storage.hpp"

#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "platform/fs/directory.hpp"
#include "platform/home.hpp"
#include "zel/config/paths.hpp"
#include "zel/core/store/dev_install.hpp"
#include "zel/core/store/path_segment.hpp"
#include "zel/core/store/staging_path.hpp"
#include "zel/package/load_manifest.hpp"

#include <cstdlib>
#include <fmt/format.h>
#include <optional>

namespace zel::core {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "zel_core::storage";

std::optional<InstalledPackage> read_installed_package(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec))
    return std::nullopt;
  const fs::path manifest_path = folder / "zel.toml";
  auto manifest = package::load_manifest(manifest_path);
  if (!manifest) {
    if (manifest.error().kind != package::ManifestError::Kind::NotFound)
      base::log::warn(kTarget, "Skipping unparseable package manifest at {}: {}",
                      base::text::path_to_utf8_lossy(manifest_path), manifest.error().message());
    return std::nullopt;
  }
  std::string version = manifest->package.version;
  return InstalledPackage{std::move(version), std::move(*manifest), folder, false};
}

std::expected<void, StorageError> collect_installed_packages(const fs::path& folder,
                                                             std::vector<InstalledPackage>& out) {
  auto entries = platform::fs::list_dir(folder);
  if (!entries)
    return std::unexpected(StorageError::from_io(base::fs::IoOp{
        "read directory", folder, base::fs::IoError::from_code(entries.error().code)}));
  for (const platform::fs::DirEntry& entry : *entries) {
    const fs::path path = folder / entry.name;
    // Links count by what they point at: a link to a folder is a folder here.
    if (entry.kind == platform::fs::DirEntry::Kind::Other)
      continue;
    if (entry.kind == platform::fs::DirEntry::Kind::Link) {
      auto dir = platform::fs::is_dir(path);
      if (!dir || !*dir)
        continue;
    }
    if (!base::text::is_valid_utf8(entry.name))
      continue;
    if (entry.name == kDevFolder || entry.name.starts_with(kStagingPrefix))
      continue;
    if (entry.name.find('@') != std::string::npos) {
      if (auto package = read_installed_package(path))
        out.push_back(std::move(*package));
      continue;
    }
    if (auto inner = collect_installed_packages(path, out); !inner)
      return inner;
  }
  return {};
}

} // namespace

std::expected<fs::path, PythonError> zel_home_dir() {
  if (auto profile = platform::userprofile_dir())
    return *profile / ".zel";
  // This host's name for the profile folder.
  if (const char* home = std::getenv("HOME"); home != nullptr)
    return fs::path(home) / ".zel";
  return std::unexpected(PythonError(PythonError::HomeDirNotFound{}));
}

std::expected<StorageManager, StorageError> init_package_storage(config::StorageConfig folders) {
  if (auto created = config::create_storage_dirs(folders); !created)
    return std::unexpected(
        StorageError::from_io(base::fs::IoOp{"create storage directories under", folders.home_dir,
                                             base::fs::IoError::from_code(created.error())}));
  base::log::info(kTarget, "Ensured storage directories exist");
  return StorageManager{std::move(folders)};
}

std::expected<fs::path, StorageError>
storage_package_dir(const StorageManager& store, std::string_view name, std::string_view version) {
  if (!is_safe_path_segment(name))
    return std::unexpected(StorageError::UnsafeName{"package name", std::string(name)});
  if (!is_safe_path_segment(version))
    return std::unexpected(StorageError::UnsafeName{"version", std::string(version)});
  return config::package_install_dir(store.folders, name, version);
}

bool is_package_installed(const StorageManager& store, std::string_view name,
                          std::string_view version) {
  const auto folder = storage_package_dir(store, name, version);
  if (!folder)
    return false;
  std::error_code ec;
  static_cast<void>(fs::symlink_status(*folder, ec));
  if (ec)
    return false;
  static_cast<void>(fs::symlink_status(*folder / "zel.toml", ec));
  return !ec;
}

std::expected<std::vector<InstalledPackage>, StorageError>
list_installed_packages(const StorageManager& store) {
  std::vector<InstalledPackage> packages;
  std::error_code ec;
  static_cast<void>(fs::status(store.packages_dir(), ec));
  if (!ec) {
    if (auto collected = collect_installed_packages(store.packages_dir(), packages); !collected)
      return std::unexpected(std::move(collected.error()));
  }
  base::log::debug(kTarget, "Found {} installed packages", packages.size());
  return packages;
}

std::string installed_package_label(const InstalledPackage& package) {
  return fmt::format("{}@{}", package.manifest.package.path.text(), package.version);
}

bool package_name_matches(const InstalledPackage& package, std::string_view name) {
  const package::PackagePath& path = package.manifest.package.path;
  return path.text() == name || package::package_path_slug(path) == name;
}

std::pair<std::size_t, std::size_t> sweep_executable_modes(const StorageManager& store) {
  auto packages = list_installed_packages(store);
  if (!packages) {
    base::log::warn(kTarget, "Could not list packages for the executable-mode sweep: {}",
                    packages.error().message());
    return {0, 0};
  }
  return {packages->size(), 0};
}

void remove_exec_modes_sidecar(const fs::path& entry) {
  const fs::path name = entry.filename();
  if (name.empty() || !base::text::is_valid_utf8(name.native()))
    return;
  std::error_code ignored;
  fs::remove(entry.parent_path() / (name.native() + std::string(kExecModesSuffix)), ignored);
}

std::expected<void, StorageError> remove_installed_package(const StorageManager& store,
                                                           std::string_view name,
                                                           std::string_view version) {
  const std::string label = fmt::format("{}@{}", name, version);
  // A name or version that would make more than one folder level names nothing installed.
  const auto found = storage_package_dir(store, name, version);
  if (!found)
    return std::unexpected(StorageError::PackageNotFound{label});
  const fs::path& folder = *found;
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(folder, ec);
  if (status.type() == fs::file_type::not_found)
    return std::unexpected(StorageError::PackageNotFound{label});
  if (ec)
    return std::unexpected(StorageError::from_io(
        base::fs::IoOp{"stat package directory", folder, base::fs::IoError::from_code(ec)}));
  base::log::info(kTarget, "Removing package: {}@{}", name, version);
  return remove_install_entry(folder, status, name, version);
}

} // namespace zel::core
