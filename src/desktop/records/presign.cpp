#include "desktop/records/presign.hpp"

#include "base/codec/codec.hpp"

namespace desktop {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

namespace {
constexpr std::string_view kModule = "brackenfold_desktop_lib::api::types::sync";
}

const RecordDesc& describe(Tag<PresignRequest>) {
  using R = PresignRequest;
  static const RecordDesc desc = base::codec::record<R>("PresignRequest",
                                                        {
                                                            field<&R::content_type>("contentType"),
                                                            field<&R::file_name>("fileName"),
                                                        },
                                                        kModule);
  return desc;
}

const RecordDesc& describe(Tag<DownloadResponse>) {
  using R = DownloadResponse;
  static const RecordDesc desc =
      base::codec::record<R>("DownloadResponse", {field<&R::url>("url")}, kModule);
  return desc;
}

const RecordDesc& describe(Tag<PresignUpload>) {
  using R = PresignUpload;
  static const RecordDesc desc =
      base::codec::record<R>("PresignUpload",
                             {
                                 field<&R::url>("url"),
                                 field<&R::required_headers>("requiredHeaders").defaulted(),
                             },
                             kModule);
  return desc;
}

const RecordDesc& describe(Tag<PresignResponse>) {
  using R = PresignResponse;
  static const RecordDesc desc = base::codec::record<R>("PresignResponse",
                                                        {
                                                            field<&R::upload>("upload"),
                                                            field<&R::public_url>("publicUrl"),
                                                        },
                                                        kModule);
  return desc;
}

} // namespace desktop
