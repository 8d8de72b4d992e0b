// Headless runs: Python under the project's `hython` with the project's packages and
// environment, bounded by a time limit and a memory watchdog, its output returned.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "desktop/api/api_client.hpp"
#include "desktop/launch/dev_build_state.hpp"
#include "desktop/launch/hython_result.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::launch {

// One headless run as asked for: exactly one of `code` and `script_path`; `args` become
// `sys.argv[1:]`; the limits as hython_limits reads them.
struct HythonRun {
  std::string project_id;
  std::optional<std::string> code;
  std::optional<std::string> script_path;
  std::optional<std::vector<std::string>> args;
  std::optional<bool> use_dev_overrides;
  std::optional<std::uint64_t> timeout_secs;
  std::optional<std::uint64_t> max_memory_mb;
};

struct HythonLimits {
  std::uint64_t timeout_secs = 120;
  bool watchdog = true;
  std::uint64_t cap_mb = 0;
};

// The limits of one run: 120 s by default, 0 meaning 1 s, at most 1800 s; memory capped at
// half the machine (at least 256 MiB counted for the machine) by default, 0 turning the
// watchdog off, any other value held between 256 MiB and the machine's memory.
HythonLimits hython_limits(std::optional<std::uint64_t> timeout_secs,
                           std::optional<std::uint64_t> max_memory_mb,
                           std::uint64_t machine_memory_bytes);

// Each stream keeps at most this much; the rest is read and dropped, with a note.
inline constexpr std::size_t kHythonStreamLimit = 16 * 1024 * 1024;

// The run: the project resolved (a team project through `api`, refreshed with the user's draft),
// dev packages built first through `reporter` when asked, then hython under the project's
// environment until it ends or a limit stops it.
std::expected<HythonResult, AppError> run_hython_script(const HythonRun& run,
                                                        const api::ApiClient* api,
                                                        const DevBuildReporter& reporter);

} // namespace desktop::launch
