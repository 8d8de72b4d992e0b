#include "desktop/records/sidefx_download.hpp"

#include "base/codec/codec.hpp"

namespace desktop {

const base::codec::RecordDesc& describe(base::codec::Tag<SideFxDownloadInfo>) {
  using R = SideFxDownloadInfo;
  using base::codec::field;
  static const base::codec::RecordDesc desc =
      base::codec::record<R>("SideFxDownloadInfo",
                             {
                                 field<&R::download_url>("download_url"),
                                 field<&R::filename>("filename"),
                                 field<&R::hash>("hash"),
                                 field<&R::size>("size"),
                                 field<&R::pdb_download_url>("pdb_download_url"),
                             },
                             "brackenfold_desktop_lib::api::types::sidefx");
  return desc;
}

} // namespace desktop
