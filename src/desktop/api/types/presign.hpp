// The presigned upload of a project's banner or splash image, as the cloud service hands it
// out: where to PUT the image, with which headers, and the address it is then served under.
#pragma once

#include <map>
#include <string>

#include "base/codec/descriptor.hpp"

namespace desktop {

struct PresignUpload {
  std::string url;
  // Sent with the upload as they are; absent means none, null is refused.
  std::map<std::string, std::string> required_headers;
};

struct PresignResponse {
  PresignUpload upload;
  std::string public_url;
};

const base::codec::RecordDesc& describe(base::codec::Tag<PresignUpload>);
const base::codec::RecordDesc& describe(base::codec::Tag<PresignResponse>);

} // namespace desktop
