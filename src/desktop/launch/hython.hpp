// Headless runs: Python under the project's `hython` with the project's packages and
// environment, bounded by a time limit and a memory watchdog, its output returned.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "desktop/context/command_context.hpp"
#include "desktop/launch/hython_result.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::commands::launch {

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

std::expected<HythonResult, AppError>
run_hython(const CommandContext& context, std::string project_id, std::optional<std::string> code,
           std::optional<std::string> script_path, std::optional<std::vector<std::string>> args,
           std::optional<bool> use_dev_overrides, std::optional<std::uint64_t> timeout_secs,
           std::optional<std::uint64_t> max_memory_mb);

} // namespace desktop::commands::launch
