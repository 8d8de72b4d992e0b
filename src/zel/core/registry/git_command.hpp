// Running the `git` program for a registry index: found along PATH, with no input (and no
// terminal prompt), without a console window on hosts that open one, waiting for its end.
#pragma once

#include "platform/process/process.hpp"

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace zel::core {

struct GitRun {
  platform::ExitStatus status;
  // What git wrote to its standard error, as bytes; its standard output is dropped.
  std::string error_output;
};

// `working_dir` empty: this process's current folder.
std::expected<GitRun, platform::SpawnError> run_git(std::vector<std::string> args,
                                                    const std::filesystem::path& working_dir);

} // namespace zel::core
