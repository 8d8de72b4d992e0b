// A summary of a package manifest (`zel.toml`) for the creator tools.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/codec/descriptor.hpp"
#include "desktop/records/app_error.hpp"

namespace zel::package {
struct PackageManifest;
}

namespace desktop::creator {

struct PackageManifestInfo {
  std::string path;
  std::string name;
  std::string version;
  std::optional<std::string> description;
  std::optional<std::string> houdini_min;
  std::optional<std::string> houdini_max;
};

const base::codec::RecordDesc& describe(base::codec::Tag<PackageManifestInfo>);

// The (minimum, maximum) a Houdini requirement declares: the maximum from the first piece
// that begins with "<" (or "<="), the minimum its lower bound. ">=20.5, <22" gives (20.5, 22).
std::pair<std::optional<std::string>, std::optional<std::string>>
houdini_bounds_from_requirement(std::string_view requirement);

PackageManifestInfo
package_manifest_info_from_manifest(const ::zel::package::PackageManifest& manifest);

// `zel_read_package_manifest`: the summary of `<folder>/zel.toml`, none when the folder has no
// manifest yet; a manifest that cannot be read or parsed is an error, never none.
std::expected<std::optional<PackageManifestInfo>, AppError>
read_package_manifest_info(const std::filesystem::path& folder);

} // namespace desktop::creator
