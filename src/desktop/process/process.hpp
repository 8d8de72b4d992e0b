// Starting a package's command line (a script, hook or build) as a child process, and the
// script runner that copies the child's output into the application log.
#pragma once

#include "desktop/environment/env.hpp"
#include "desktop/records/app_error.hpp"
#include "platform/process/process.hpp"

#include <expected>
#include <filesystem>
#include <string_view>

namespace desktop::process {

// Log target of command-line starts and child output.
inline constexpr std::string_view kProcessLogTarget = "brackenfold_desktop_lib::utils::process";

// Starts `source` in `working_dir` with `variables` set on top of the inherited environment,
// standard input from the null device and standard output and error piped. A line with a
// shell character outside quotes runs through the host's shell; any other is tokenised and
// its program started directly. `label` heads the debug log lines; `kind` ("script", "hook",
// "build") names the run in error messages. Errors are internal_error. With
// `own_process_group` the child leads a process group of its own, which Child::kill_group ends
// whole (a run that may have to be stopped with whatever it started).
std::expected<platform::Child, AppError>
spawn_command_line(std::string_view source, const std::filesystem::path& working_dir,
                   const environment::EnvMap& variables, std::string_view label,
                   std::string_view kind, bool own_process_group = false);

// spawn_command_line with the kind "script", in a process group of its own, whose standard
// output and error are then copied into the log by two reader tasks; the caller only waits for
// the exit. Must run on a thread
// of the runtime (base::runtime::Runtime::current()), which runs the readers.
std::expected<platform::Child, AppError>
spawn_script_process(std::string_view source, const std::filesystem::path& working_dir,
                     const environment::EnvMap& variables, std::string_view label);

} // namespace desktop::process
