// The three events of the image cropper window: the native side opens a crop; the result and the
// error travel only between the front-end's windows.
#pragma once

#include <optional>
#include <string>

#include "base/codec/descriptor.hpp"

namespace desktop::cropper {

struct CropperOpenEvent {
  std::string request_id;
  std::string file_path;
  std::string file_name;
  double aspect = 0;
};

struct CropperResultEvent {
  std::string request_id;
  std::optional<std::string> base64;
  std::optional<std::string> file_name;
};

struct CropperErrorEvent {
  std::string request_id;
  std::string message;
};

const base::codec::RecordDesc& describe(base::codec::Tag<CropperOpenEvent>);
const base::codec::RecordDesc& describe(base::codec::Tag<CropperResultEvent>);
const base::codec::RecordDesc& describe(base::codec::Tag<CropperErrorEvent>);

} // namespace desktop::cropper
