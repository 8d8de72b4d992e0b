#include "desktop/creator/local_package.hpp"

#include "base/codec/codec.hpp"

namespace desktop::creator {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

const RecordDesc& describe(Tag<LocalPackageInfo>) {
  using R = LocalPackageInfo;
  static const RecordDesc desc = base::codec::record<R>(
      "LocalPackageInfo",
      {
          field<&R::name>("name"),
          field<&R::identifier>("identifier")
              .documented(" creator/slug from the manifest; empty without one"),
          field<&R::version>("version"),
          field<&R::description>("description"),
          field<&R::path>("path"),
          field<&R::has_manifest>("hasManifest"),
      },
      "brackenfold_desktop_lib::commands::creator::local_package");
  return desc;
}

const RecordDesc& describe(Tag<PackResult>) {
  using R = PackResult;
  static const RecordDesc desc = base::codec::record<R>(
      "PackResult",
      {
          field<&R::archive_path>("archivePath"),
          field<&R::sha256>("sha256"),
          field<&R::signature>("signature"),
          field<&R::key_id>("keyId"),
          field<&R::name>("name").documented(
              " The creator/slug identifier, not the manifest's display name"),
          field<&R::version>("version"),
          field<&R::size_bytes>("sizeBytes"),
      },
      "brackenfold_desktop_lib::commands::creator::local_package");
  return desc;
}

} // namespace desktop::creator
