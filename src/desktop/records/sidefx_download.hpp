// Where a SideFX Houdini build is downloaded from, as the cloud service hands it out. Its keys
// are snake_case, unlike the service's other records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/codec/descriptor.hpp"

namespace desktop {

struct SideFxDownloadInfo {
  std::string download_url;
  std::string filename;
  std::string hash;
  std::uint64_t size = 0;
  std::optional<std::string> pdb_download_url; // the debug symbols, where the build has them
};

const base::codec::RecordDesc& describe(base::codec::Tag<SideFxDownloadInfo>);

} // namespace desktop
