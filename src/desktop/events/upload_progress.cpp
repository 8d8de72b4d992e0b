#include "desktop/events/upload_progress.hpp"

#include "base/codec/codec.hpp"

namespace desktop::events {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

const RecordDesc& describe(Tag<UploadProgressEvent>) {
  using R = UploadProgressEvent;
  static const RecordDesc desc =
      base::codec::record<R>(
          "UploadProgressEvent",
          {
              field<&R::sent_bytes>("sentBytes").documented(" Bytes sent so far"),
              field<&R::total_bytes>("totalBytes").documented(" Size of the whole upload in bytes"),
          },
          "brackenfold_desktop_lib::utils::events")
          .documented(
              " Progress of a release archive upload; drives the release dialog's progress bar.");
  return desc;
}

} // namespace desktop::events
