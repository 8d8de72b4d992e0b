// The creator tools' commands over a local package folder: its summary as a package (with or
// without a manifest yet), the scaffold of a new package in it, its manifest read and edited,
// and its release archive packed.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "desktop/context/command_context.hpp"
#include "desktop/creator/local_package.hpp"
#include "desktop/creator/manifest_info.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::commands {

// A folder that does not exist or is not a folder is a validation_error; an unreadable or
// invalid manifest is its loader's error. Without a manifest the identifier is empty.
std::expected<creator::LocalPackageInfo, AppError>
zel_validate_local_package(const context::CommandContext& context, std::string path);

// Writes the new package's `zel.toml` (and, unless `bare`, its starter folders and files, never
// over a file that is already there) into `path`, made when missing. A folder that already has a
// `zel.toml` is refused. The version defaults to "0.1.0"; without bounds the Houdini
// requirement is the scaffold's default.
std::expected<creator::LocalPackageInfo, AppError>
zel_init_package(const context::CommandContext& context, std::string path, std::string package_path,
                 std::string name, std::optional<std::string> description,
                 std::optional<std::string> version, std::optional<std::string> houdini_min,
                 std::optional<std::string> houdini_max, std::optional<bool> bare);

// The summary of `<path>/zel.toml`; none when the folder has no manifest yet.
std::expected<std::optional<creator::PackageManifestInfo>, AppError>
zel_read_package_manifest(const context::CommandContext& context, std::string path);

// Each field given replaces the manifest's; the summary of the manifest as written.
std::expected<creator::PackageManifestInfo, AppError> zel_update_package_manifest(
    const context::CommandContext& context, std::string path,
    std::optional<std::string> package_path, std::optional<std::string> name,
    std::optional<std::string> version, std::optional<std::string> description,
    std::optional<std::string> houdini_min, std::optional<std::string> houdini_max);

std::expected<creator::PackResult, AppError>
zel_pack_package(const context::CommandContext& context, std::string path);

} // namespace desktop::commands
