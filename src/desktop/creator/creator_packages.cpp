#include "desktop/creator/creator_packages.hpp"

#include "base/codec/codec.hpp"

namespace desktop::creator {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

const RecordDesc& describe(Tag<CreatorPackage>) {
  using R = CreatorPackage;
  static const RecordDesc desc =
      base::codec::record<R>("CreatorPackage",
                             {
                                 field<&R::path>("path"),
                                 field<&R::title>("title"),
                                 field<&R::status>("status"),
                                 field<&R::short_description>("shortDescription"),
                                 field<&R::rich_description>("richDescription"),
                                 field<&R::created_at>("createdAt"),
                                 field<&R::updated_at>("updatedAt"),
                                 field<&R::thumbnail_url>("thumbnailUrl"),
                             },
                             "brackenfold_desktop_lib::commands::creator::packages");
  return desc;
}

const RecordDesc& describe(Tag<CreatePackageRequest>) {
  using R = CreatePackageRequest;
  static const RecordDesc desc =
      base::codec::record<R>("CreatePackageRequest",
                             {
                                 field<&R::title>("title"),
                                 field<&R::short_description>("shortDescription"),
                                 field<&R::rich_description>("richDescription"),
                                 field<&R::organization>("organization"),
                             },
                             "brackenfold_desktop_lib::commands::creator::packages");
  return desc;
}

const RecordDesc& describe(Tag<CreatorPackagesResponse>) {
  using R = CreatorPackagesResponse;
  static const RecordDesc desc =
      base::codec::record<R>("CreatorPackagesResponse",
                             {
                                 field<&R::packages>("packages"),
                                 field<&R::total>("total"),
                                 field<&R::page>("page"),
                                 field<&R::limit>("limit"),
                                 field<&R::total_pages>("totalPages"),
                             },
                             "brackenfold_desktop_lib::commands::creator::packages");
  return desc;
}

const RecordDesc& describe(Tag<CreatorVersion>) {
  using R = CreatorVersion;
  static const RecordDesc desc =
      base::codec::record<R>("CreatorVersion",
                             {
                                 field<&R::id>("id"),
                                 field<&R::version_number>("versionNumber"),
                                 field<&R::is_active>("isActive"),
                                 field<&R::changelog>("changelog"),
                                 field<&R::houdini_min_version>("houdiniMinVersion"),
                                 field<&R::houdini_max_version>("houdiniMaxVersion"),
                                 field<&R::created_at>("createdAt"),
                             },
                             "brackenfold_desktop_lib::commands::creator::versions");
  return desc;
}

const RecordDesc& describe(Tag<CreatorVersionsResponse>) {
  using R = CreatorVersionsResponse;
  static const RecordDesc desc =
      base::codec::record<R>("CreatorVersionsResponse", {field<&R::versions>("versions")},
                             "brackenfold_desktop_lib::commands::creator::versions");
  return desc;
}

const RecordDesc& describe(Tag<RegisterVersionRequest>) {
  using R = RegisterVersionRequest;
  static const RecordDesc desc =
      base::codec::record<R>("RegisterVersionRequest",
                             {
                                 field<&R::package_path>("packagePath"),
                                 field<&R::version_number>("versionNumber"),
                                 field<&R::archive_url>("archiveUrl"),
                                 field<&R::sha256>("sha256"),
                                 field<&R::signature>("signature"),
                                 field<&R::key_id>("keyId"),
                                 field<&R::changelog>("changelog"),
                                 field<&R::houdini_min>("houdiniMin"),
                                 field<&R::houdini_max>("houdiniMax"),
                             },
                             "brackenfold_desktop_lib::commands::creator::versions");
  return desc;
}

} // namespace desktop::creator
