// The SideFX Houdini build catalogue as the cloud service returns it: builds grouped by
// major.minor series. A build also travels inside an application error's details.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/codec/descriptor.hpp"

namespace desktop {

struct SideFxBuild {
  std::string build;   // what follows major.minor in the full version
  std::string date;    // as the service gives it
  std::string release; // "gold" for production builds
  std::string status;  // as the service gives it
};

struct SideFxVersionGroup {
  std::optional<std::string> python_version;
  std::vector<SideFxBuild> builds;
};

struct SideFxBuildsResponse {
  std::unordered_map<std::string, SideFxVersionGroup> versions; // by series ("20.5")
  std::string platform;  // SideFX platform text ("win64"), not the shared Platform
  std::string cached_at; // kept as the service's text
};

// The payload of "side-fx-progress-event": a Houdini installer or debug-symbol download or
// install. `message` is left out, not null, when there is none.
struct SideFxProgressEvent {
  std::string download_id;
  std::string
      phase; // "downloading", "verifying", "complete", "installing", "install_complete", "error"
  double progress = 0;
  std::uint64_t bytes_downloaded = 0;
  std::uint64_t total_bytes = 0;
  std::optional<std::string> message;
};

const base::codec::RecordDesc& describe(base::codec::Tag<SideFxBuild>);
const base::codec::RecordDesc& describe(base::codec::Tag<SideFxVersionGroup>);
const base::codec::RecordDesc& describe(base::codec::Tag<SideFxBuildsResponse>);
const base::codec::RecordDesc& describe(base::codec::Tag<SideFxProgressEvent>);

} // namespace desktop
