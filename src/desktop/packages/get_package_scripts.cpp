#include "desktop/packages/get_package_scripts.hpp"

#include "desktop/packages/package_resolver.hpp"
#include "desktop/packages/user_scripts.hpp"

namespace desktop::packages {

PackageScripts package_scripts_of(const ::zel::package::PackageManifest& manifest) {
  return PackageScripts{manifest.package.name, manifest.package.version,
                        user_scripts(manifest.scripts)};
}

std::expected<PackageScripts, AppError> read_package_scripts(const PackageScriptsSource& source) {
  auto resolved = resolve_source(source);
  if (!resolved)
    return std::unexpected(std::move(resolved.error()));
  return package_scripts_of(resolved->second);
}

} // namespace desktop::packages
