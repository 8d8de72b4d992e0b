// The command `run_hython`: Python run headless under the project's hython.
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

std::expected<desktop::launch::HythonResult, AppError>
run_hython(const context::CommandContext& context, std::string project_id,
           std::optional<std::string> code, std::optional<std::string> script_path,
           std::optional<std::vector<std::string>> args, std::optional<bool> use_dev_overrides,
           std::optional<std::uint64_t> timeout_secs, std::optional<std::uint64_t> max_memory_mb);

} // namespace desktop::commands::launch
