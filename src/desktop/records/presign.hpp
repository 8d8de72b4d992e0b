// The presigned transfers of a project's banner or splash image: the request for an upload
// target, the target as the cloud service hands it out (where to PUT the image, with which
// headers, and the address it is then served under), and the address a stored image is
// downloaded from.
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

// Keys in alphabetical order, as the service is sent them.
struct PresignRequest {
  std::string content_type;
  std::string file_name;
};

struct DownloadResponse {
  std::string url;
};

const base::codec::RecordDesc& describe(base::codec::Tag<PresignRequest>);
const base::codec::RecordDesc& describe(base::codec::Tag<DownloadResponse>);
const base::codec::RecordDesc& describe(base::codec::Tag<PresignUpload>);
const base::codec::RecordDesc& describe(base::codec::Tag<PresignResponse>);

} // namespace desktop
