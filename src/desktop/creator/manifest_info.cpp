#include "desktop/creator/manifest_info.hpp"

#include "base/codec/codec.hpp"
#include "base/text/trim.hpp"
#include "desktop/packages/package_manifest.hpp"
#include "zel/package/houdini_requirement.hpp"
#include "zel/package/manifest.hpp"

namespace desktop::creator {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

const RecordDesc& describe(Tag<PackageManifestInfo>) {
  using R = PackageManifestInfo;
  static const RecordDesc desc =
      base::codec::record<R>("PackageManifestInfo",
                             {
                                 field<&R::path>("path"),
                                 field<&R::name>("name"),
                                 field<&R::version>("version"),
                                 field<&R::description>("description"),
                                 field<&R::houdini_min>("houdiniMin"),
                                 field<&R::houdini_max>("houdiniMax"),
                             },
                             "brackenfold_desktop_lib::commands::creator::manifest");
  return desc;
}

std::pair<std::optional<std::string>, std::optional<std::string>>
houdini_bounds_from_requirement(std::string_view requirement) {
  std::optional<std::string> maximum;
  std::size_t start = 0;
  while (start <= requirement.size()) {
    std::size_t comma = requirement.find(',', start);
    if (comma == std::string_view::npos)
      comma = requirement.size();
    std::string_view piece = base::text::trim_whitespace(requirement.substr(start, comma - start));
    if (piece.starts_with('<')) {
      piece.remove_prefix(piece.starts_with("<=") ? 2 : 1);
      maximum = std::string(base::text::trim_whitespace(piece));
      break;
    }
    start = comma + 1;
  }
  return {::zel::package::houdini_req_lower_bound(requirement), std::move(maximum)};
}

PackageManifestInfo
package_manifest_info_from_manifest(const ::zel::package::PackageManifest& manifest) {
  PackageManifestInfo info;
  info.path = manifest.package.path.text();
  info.name = manifest.package.name;
  info.version = manifest.package.version;
  info.description = manifest.package.description;
  if (manifest.compat.houdini) {
    auto [minimum, maximum] = houdini_bounds_from_requirement(manifest.compat.houdini->text());
    info.houdini_min = std::move(minimum);
    info.houdini_max = std::move(maximum);
  }
  return info;
}

std::expected<std::optional<PackageManifestInfo>, AppError>
read_package_manifest_info(const std::filesystem::path& folder) {
  auto manifest = packages::read_package_manifest_if_present(folder);
  if (!manifest)
    return std::unexpected(std::move(manifest.error()));
  if (!*manifest)
    return std::optional<PackageManifestInfo>{};
  return package_manifest_info_from_manifest(**manifest);
}

} // namespace desktop::creator
