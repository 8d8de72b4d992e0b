#include "desktop/records/sidefx_build.hpp"

#include "base/codec/codec.hpp"

namespace desktop {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

namespace {
constexpr std::string_view kModule = "brackenfold_desktop_lib::api::types::sidefx";
}

const RecordDesc& describe(Tag<SideFxBuild>) {
  static const RecordDesc desc =
      base::codec::record<SideFxBuild>(
          "SideFxBuild",
          {
              field<&SideFxBuild::build>("build").documented(" Build number, e.g. \"456\""),
              field<&SideFxBuild::date>("date").documented(" Release date, e.g. \"2024-01-15\""),
              field<&SideFxBuild::release>("release").documented(
                  " Release type: \"gold\" for production, otherwise a daily build"),
              field<&SideFxBuild::status>("status").documented(" Build status"),
          },
          kModule)
          .documented(" A single Houdini build within a version group");
  return desc;
}

const RecordDesc& describe(Tag<SideFxVersionGroup>) {
  static const RecordDesc desc = base::codec::record<SideFxVersionGroup>(
      "SideFxVersionGroup",
      {
          field<&SideFxVersionGroup::python_version>("pythonVersion"),
          field<&SideFxVersionGroup::builds>("builds"),
      },
      kModule);
  return desc;
}

const RecordDesc& describe(Tag<SideFxBuildsResponse>) {
  static const RecordDesc desc = base::codec::record<SideFxBuildsResponse>(
      "SideFxBuildsResponse",
      {
          field<&SideFxBuildsResponse::versions>("versions"),
          field<&SideFxBuildsResponse::platform>("platform"),
          field<&SideFxBuildsResponse::cached_at>("cachedAt"),
      },
      kModule);
  return desc;
}

const RecordDesc& describe(Tag<SideFxProgressEvent>) {
  using E = SideFxProgressEvent;
  static const RecordDesc desc =
      base::codec::record<E>("SideFxProgressEvent",
                             {
                                 field<&E::download_id>("downloadId"),
                                 field<&E::phase>("phase"),
                                 field<&E::progress>("progress"),
                                 field<&E::bytes_downloaded>("bytesDownloaded"),
                                 field<&E::total_bytes>("totalBytes"),
                                 field<&E::message>("message").omit_when_none(),
                             },
                             kModule)
          .documented(" Progress of a Houdini installer or debug-symbol download or install.");
  return desc;
}

} // namespace desktop
