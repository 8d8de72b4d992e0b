#include "desktop/cropper/cropper_events.hpp"

#include "base/codec/codec.hpp"

namespace desktop::cropper {

using base::codec::field;
using base::codec::RecordDesc;
using base::codec::Tag;

const RecordDesc& describe(Tag<CropperOpenEvent>) {
  using R = CropperOpenEvent;
  static const RecordDesc desc =
      base::codec::record<R>("CropperOpenEvent",
                             {
                                 field<&R::request_id>("requestId"),
                                 field<&R::file_path>("filePath"),
                                 field<&R::file_name>("fileName"),
                                 field<&R::aspect>("aspect"),
                             },
                             "brackenfold_desktop_lib::commands::cropper")
          .documented(" Tells the cropper window which file to load and at which aspect.");
  return desc;
}

const RecordDesc& describe(Tag<CropperResultEvent>) {
  using R = CropperResultEvent;
  static const RecordDesc desc =
      base::codec::record<R>("CropperResultEvent",
                             {
                                 field<&R::request_id>("requestId"),
                                 field<&R::base64>("base64"),
                                 field<&R::file_name>("fileName"),
                             },
                             "brackenfold_desktop_lib::commands::cropper")
          .documented(
              " The cropped image, from the cropper window to the main window; nulls on cancel.");
  return desc;
}

const RecordDesc& describe(Tag<CropperErrorEvent>) {
  using R = CropperErrorEvent;
  static const RecordDesc desc =
      base::codec::record<R>("CropperErrorEvent",
                             {
                                 field<&R::request_id>("requestId"),
                                 field<&R::message>("message"),
                             },
                             "brackenfold_desktop_lib::commands::cropper")
          .documented(" A crop failure, from the cropper window to the main window.");
  return desc;
}

} // namespace desktop::cropper
