// The events of a dev build of packages before a launch, and the snapshot the build console
// replays. Every emitted event takes its `seq` from one counter the four kinds share; 0 marks only
// the outcome of a build that had nothing to do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/codec/descriptor.hpp"

namespace desktop::launch {

struct DevBuildStart {
  std::uint64_t packages = 0;
  std::string profile;
  std::uint32_t seq = 0;
};

struct DevBuildLine {
  std::string stream;
  std::string text;
  std::uint32_t seq = 0;
};

struct DevBuildOutcome {
  bool ran = false;
  bool success = false;
  std::uint64_t packages_built = 0;
  std::optional<std::string> failed_package;
  std::optional<std::string> log_path;
  std::uint32_t seq = 0;
};

struct DevBuildLaunchError {
  std::string message;
  std::uint32_t seq = 0;
};

struct DevBuildSnapshot {
  std::optional<DevBuildStart> start;
  std::vector<DevBuildLine> lines;
  std::optional<DevBuildOutcome> outcome;
  std::optional<DevBuildLaunchError> launch_error;
  // Lines of the build no longer kept: the buffer keeps the newest ones.
  std::uint64_t dropped_lines = 0;
};

const base::codec::RecordDesc& describe(base::codec::Tag<DevBuildStart>);
const base::codec::RecordDesc& describe(base::codec::Tag<DevBuildLine>);
const base::codec::RecordDesc& describe(base::codec::Tag<DevBuildOutcome>);
const base::codec::RecordDesc& describe(base::codec::Tag<DevBuildLaunchError>);
const base::codec::RecordDesc& describe(base::codec::Tag<DevBuildSnapshot>);

} // namespace desktop::launch
