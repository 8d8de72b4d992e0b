#include "desktop/commands/creator/local_package_commands.hpp"

#include "desktop/creator/local_package_folder.hpp"
#include "desktop/creator/manifest.hpp"
#include "desktop/creator/pack_package.hpp"

namespace desktop::commands {

std::expected<creator::LocalPackageInfo, AppError>
zel_validate_local_package(const context::CommandContext&, std::string path) {
  return creator::validate_local_package(path);
}

std::expected<creator::LocalPackageInfo, AppError>
zel_init_package(const context::CommandContext&, std::string path, std::string package_path,
                 std::string name, std::optional<std::string> description,
                 std::optional<std::string> version, std::optional<std::string> houdini_min,
                 std::optional<std::string> houdini_max, std::optional<bool> bare) {
  return creator::init_local_package(creator::NewLocalPackage{
      std::move(path), std::move(package_path), std::move(name), std::move(description),
      std::move(version), std::move(houdini_min), std::move(houdini_max), bare});
}

std::expected<std::optional<creator::PackageManifestInfo>, AppError>
zel_read_package_manifest(const context::CommandContext&, std::string path) {
  return creator::read_package_manifest_info(path);
}

std::expected<creator::PackageManifestInfo, AppError> zel_update_package_manifest(
    const context::CommandContext&, std::string path, std::optional<std::string> package_path,
    std::optional<std::string> name, std::optional<std::string> version,
    std::optional<std::string> description, std::optional<std::string> houdini_min,
    std::optional<std::string> houdini_max) {
  return creator::update_package_manifest(
      path, creator::ManifestEdits{std::move(package_path), std::move(name), std::move(version),
                                   std::move(description), std::move(houdini_min),
                                   std::move(houdini_max)});
}

std::expected<creator::PackResult, AppError> zel_pack_package(const context::CommandContext&,
                                                              std::string path) {
  return creator::pack_local_package(path);
}

} // namespace desktop::commands
