// The result of a headless `hython` run; its keys stay snake_case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/codec/descriptor.hpp"

namespace desktop::launch {

struct HythonResult {
  std::optional<std::int32_t> exit_code;
  std::string stdout_text;
  std::string stderr_text;
  bool timed_out = false;
  bool mem_killed = false;
  std::uint64_t peak_memory_mb = 0;
  std::uint64_t duration_ms = 0;
  std::string hython_path;
  // Present when the registries could not be asked and the run went on with these packages'
  // installed versions ("{name}@{version}").
  std::optional<std::vector<std::string>> kept_installed_packages;
};

const base::codec::RecordDesc& describe(base::codec::Tag<HythonResult>);

} // namespace desktop::launch
