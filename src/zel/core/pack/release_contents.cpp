#include "zel/core/pack/release_contents.hpp"

#include <system_error>

#include "platform/host.hpp"
#include "zel/package/houdini_package.hpp"
#include "zel/package/package_platform.hpp"

namespace zel::core {

std::expected<InjectedFiles, package::ConditionError>
release_injected_files(const std::filesystem::path& folder,
                       const package::PackageManifest& manifest) {
  InjectedFiles injected;
  injected.prefix = std::string(package::package_path_slug(manifest.package.path));
  auto document = package::local_package_houdini_manifest(manifest);
  if (!document)
    return std::unexpected(std::move(document.error()));
  std::error_code ec;
  if (std::filesystem::is_regular_file(folder / document->file_name, ec))
    return injected;
  injected.entries.push_back(
      {document->file_name, package::local_houdini_package_to_json(*document)});
  return injected;
}

std::optional<std::string_view> release_target_platform(const package::PackageManifest& manifest) {
  if (package::has_native_platforms(manifest.compat.platforms))
    return platform::host().package_platform_key;
  return std::nullopt;
}

} // namespace zel::core
