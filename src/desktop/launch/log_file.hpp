// The launch log of a project: a header telling what was started with which variables (their
// values shown only for a few harmless names), then everything Houdini prints. Each project
// keeps its current log and the one of its previous launch.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "desktop/environment/env.hpp"
#include "desktop/records/app_error.hpp"

namespace desktop::launch {

inline constexpr std::string_view kLogFileTarget =
    "brackenfold_desktop_lib::commands::project::launch::log_file";

// The header's body: project, Houdini version, executable, project folder and one line per
// variable in name order, "  NAME=value" for the names whose values may be shown and
// "  NAME=<redacted len=N>" (N bytes) for every other.
std::string format_launch_header(std::string_view project_id, std::string_view houdini_version,
                                 const std::filesystem::path& executable,
                                 const std::filesystem::path& project_dir,
                                 const environment::EnvMap& env);

// `logs/houdini/houdini-{id}.log`, the earlier one moved to `houdini-{id}.previous.log`
// first, opened for appending with the redacted header written. The file is closed again: the
// child appends to it by path.
std::expected<std::filesystem::path, AppError> open_launch_log(std::string_view project_id,
                                                               std::string_view body);

} // namespace desktop::launch
