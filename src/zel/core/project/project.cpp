#include "zel/core/project/project.hpp"

#include "base/log/log.hpp"
#include "base/text/utf8.hpp"
#include "platform/fs/directory.hpp"
#include "zel/core/store/lock_file.hpp"
#include "zel/package/load_manifest.hpp"

#include <fmt/format.h>

namespace zel::core {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "zel_core::project";
constexpr std::string_view kOverridesFile = "~zel-project-overrides.json";

} // namespace

std::expected<PackageProject, ProjectError>
open_project_with_options(const fs::path& root, std::shared_ptr<const StorageManager> store,
                          std::shared_ptr<const config::Config> config,
                          std::optional<std::string> access_token) {
  config::ProjectPaths paths = config::project_paths(root);
  const fs::path& home = config->storage.home_dir;
  auto fetcher =
      new_archive_fetcher(home / "cache", home / "fetch", config->install.parallel_downloads);
  if (!fetcher)
    return std::unexpected(ProjectError::from_fetch(std::move(fetcher.error())));
  if (auto created = config::create_dir_all_path(paths.packages_dir); !created)
    return std::unexpected(ProjectError::from_io(
        base::fs::IoOp{"create project packages directory", paths.packages_dir,
                       base::fs::IoError::from_code(created.error())}));
  base::log::info(kTarget, "Ensured project directories exist");
  return PackageProject{root,
                        std::move(paths),
                        std::move(*fetcher),
                        std::move(config),
                        std::move(store),
                        std::move(access_token)};
}

std::expected<PackageProject, ProjectError>
open_project(const fs::path& root, std::shared_ptr<const StorageManager> store,
             std::shared_ptr<const config::Config> config) {
  return open_project_with_options(root, std::move(store), std::move(config), std::nullopt);
}

std::expected<std::optional<package::PackageManifest>, ProjectError>
load_project_manifest(const PackageProject& project) {
  auto manifest = package::load_manifest(project.paths.manifest_file);
  if (manifest)
    return std::move(*manifest);
  if (manifest.error().kind == package::ManifestError::Kind::NotFound)
    return std::nullopt;
  return std::unexpected(ProjectError::Manifest{std::move(manifest.error())});
}

std::expected<std::vector<std::pair<package::PackagePath, std::optional<InstalledPackage>>>,
              ProjectError>
list_project_packages(const PackageProject& project) {
  std::vector<std::pair<package::PackagePath, std::optional<InstalledPackage>>> out;
  const fs::path& folder = project.paths.packages_dir;
  std::error_code ec;
  static_cast<void>(fs::status(folder, ec));
  if (ec)
    return out;
  auto entries = platform::fs::list_dir(folder);
  if (!entries)
    return std::unexpected(
        ProjectError::from_io(base::fs::IoOp{"read project packages directory", folder,
                                             base::fs::IoError::from_code(entries.error().code)}));
  auto installed = list_installed_packages(*project.store);
  if (!installed)
    return std::unexpected(ProjectError::from_storage(std::move(installed.error())));

  for (const platform::fs::DirEntry& entry : *entries) {
    const std::string& name = entry.name;
    if (!base::text::is_valid_utf8(name) || name == kOverridesFile)
      continue;
    if (name.size() < 5 || !name.ends_with(".json"))
      continue;
    auto path =
        package::package_path_from_dotted(std::string_view(name).substr(0, name.size() - 5));
    if (!path)
      continue;
    std::optional<InstalledPackage> match;
    for (const InstalledPackage& package : *installed) {
      if (package.manifest.package.path == *path) {
        match = package;
        break;
      }
    }
    out.emplace_back(std::move(*path), std::move(match));
  }
  return out;
}

std::expected<std::vector<InstalledPackage>, ProjectError>
locked_installed_packages(const PackageProject& project, const package::PackageManifest& manifest) {
  std::vector<InstalledPackage> out;
  if (manifest.dependencies.empty())
    return out;
  const fs::path& lock_path = project.paths.lock_file;
  auto lock = read_lock_file(lock_path);
  if (!lock)
    return std::unexpected(ProjectError::PackageEnvNotReady{
        fmt::format("Could not read {} ({}). Run 'zel install' to resolve and lock this project's "
                    "dependencies before running a package-env script.",
                    base::text::path_to_utf8_lossy(lock_path), lock.error().message())});
  auto installed = list_installed_packages(*project.store);
  if (!installed)
    return std::unexpected(ProjectError::from_storage(std::move(installed.error())));
  for (const auto& [name, locked] : lock->dependencies) {
    const InstalledPackage* match = nullptr;
    for (const InstalledPackage& package : *installed) {
      if (package_name_matches(package, name) && package.version == locked.version) {
        match = &package;
        break;
      }
    }
    if (match == nullptr)
      return std::unexpected(ProjectError::PackageEnvNotReady{
          fmt::format("Dependency {}@{} is locked but not installed. Run 'zel install' to "
                      "populate the package environment.",
                      name, locked.version)});
    out.push_back(*match);
  }
  return out;
}

} // namespace zel::core
