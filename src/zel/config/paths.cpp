#include "zel/config/paths.hpp"

#include <fmt/format.h>

namespace zel::config {

ProjectPaths project_paths(const std::filesystem::path& root) {
  return ProjectPaths{
      .packages_dir = root / ".zel" / "packages",
      .lock_file = root / "zel.lock",
      .manifest_file = root / "zel.toml",
  };
}

std::filesystem::path houdini_manifest_path(const std::filesystem::path& folder,
                                            const package::PackagePath& package) {
  return folder / fmt::format("{}.json", package::package_path_dotted(package));
}

std::filesystem::path package_install_dir(const StorageConfig& storage, std::string_view name,
                                          std::string_view version) {
  return storage.packages_dir / fmt::format("{}@{}", name, version);
}

std::expected<void, std::error_code> create_dir_all_path(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec)
    return std::unexpected(ec);
  return {};
}

std::expected<void, std::error_code> create_storage_dirs(const StorageConfig& storage) {
  for (const auto* folder : {&storage.home_dir, &storage.cache_dir, &storage.packages_dir,
                             &storage.registry_cache_dir}) {
    if (auto created = create_dir_all_path(*folder); !created)
      return created;
  }
  return {};
}

} // namespace zel::config
