#include "programs/zel/package_folder.hpp"

#include <fmt/format.h>

#include <memory>
#include <system_error>

#include "base/text/utf8.hpp"
#include "programs/zel/output.hpp"
#include "zel/config/load.hpp"
#include "zel/core/store/storage.hpp"
#include "zel/package/load_manifest.hpp"

namespace zel_cli {

namespace fs = std::filesystem;

std::expected<fs::path, Failure> package_folder(const std::string& given) {
  std::error_code ec;
  fs::path folder = fs::absolute(given.empty() ? fs::path(".") : fs::path(given), ec);
  if (ec)
    return std::unexpected(Failure{fmt::format("Path does not exist: {}", given)});
  folder = folder.lexically_normal();
  if (folder.has_relative_path() && !folder.has_filename())
    folder = folder.parent_path();
  const auto status = fs::status(folder, ec);
  if (ec || !fs::exists(status))
    return std::unexpected(
        Failure{fmt::format("Path does not exist: {}", base::text::path_to_utf8_lossy(folder))});
  if (!fs::is_directory(status))
    return std::unexpected(Failure{
        fmt::format("Path is not a directory: {}", base::text::path_to_utf8_lossy(folder))});
  return folder;
}

std::expected<zel::package::PackageManifest, Failure> read_folder_manifest(const fs::path& folder) {
  // A pipe or a device in the manifest's place would be read without end.
  std::error_code ec;
  if (const auto status = fs::status(folder / "zel.toml", ec);
      !ec && fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status))
    return std::unexpected(Failure{"Failed to read zel.toml: it is not a regular file"});
  auto manifest = zel::package::load_manifest(folder / "zel.toml", kMaxEchoBytes);
  if (manifest)
    return std::move(*manifest);
  const zel::package::ManifestError& error = manifest.error();
  switch (error.kind) {
  case zel::package::ManifestError::Kind::NotFound:
    return std::unexpected(
        Failure{fmt::format("No zel.toml found at {}", base::text::path_to_utf8_lossy(folder))});
  case zel::package::ManifestError::Kind::Read:
    return std::unexpected(Failure{fmt::format("Failed to read zel.toml: {}",
                                               error.io ? error.io->message() : std::string())});
  case zel::package::ManifestError::Kind::Parse: break;
  }
  // The source line comes cut already; a message quoting a long key or value is cut too,
  // with room left for the longest list of expected keys.
  return std::unexpected(Failure{fmt::format("Failed to parse zel.toml: {}",
                                             cut_long_lines(error.toml_error, 5 * kMaxEchoBytes))});
}

std::expected<PackageFolder, Failure> open_package_folder(const std::string& given) {
  auto folder = package_folder(given);
  if (!folder)
    return std::unexpected(std::move(folder.error()));
  auto manifest = read_folder_manifest(*folder);
  if (!manifest)
    return std::unexpected(std::move(manifest.error()));
  return PackageFolder{std::move(*folder), std::move(*manifest)};
}

std::expected<zel::core::PackageProject, Failure> open_folder_project(const fs::path& folder) {
  auto config = zel::config::load_config_for(folder);
  if (!config)
    return std::unexpected(
        Failure{fmt::format("Failed to load ZEL config: {}", error_text(config.error()))});
  auto store = zel::core::init_package_storage(config->storage);
  if (!store)
    return std::unexpected(Failure{
        fmt::format("Failed to initialize package storage: {}", error_text(store.error()))});
  auto project = zel::core::open_project_with_options(
      folder, std::make_shared<const zel::core::StorageManager>(std::move(*store)),
      std::make_shared<const zel::config::Config>(std::move(*config)), std::nullopt);
  if (!project)
    return std::unexpected(Failure{
        fmt::format("Failed to initialize package manager: {}", error_text(project.error()))});
  return std::move(*project);
}

} // namespace zel_cli
