// One script of a package made ready to run: its command line for this operating system with
// the caller's arguments, the package root as working folder, and the variables of the child
// process with the script's Python environment laid over them.
#pragma once

#include "zel/core/error/project_error.hpp"
#include "zel/core/error/script_run_error.hpp"
#include "zel/package/scripts.hpp"

#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace zel::core {

struct PreparedScript {
  std::string name;
  std::string command_line;
  std::filesystem::path working_dir; // the package root
  // Set in the child on top of the inherited environment.
  std::map<std::string, std::string> env;
};

// Told, at most once per preparation, what the user waits for.
using ScriptStatus = std::function<void(std::string_view)>;

// ZEL_PACKAGE_ROOT, then the caller's variables (which may replace it), then the script's
// Python environment: its package's (`package-env = true`) or its own virtual environment.
std::expected<PreparedScript, ScriptRunError>
prepare_package_script_env(std::string_view name, const std::filesystem::path& package_root,
                           const package::ScriptEntry& entry, std::span<const std::string> args,
                           const std::map<std::string, std::string>& extra_vars,
                           const ScriptStatus& on_status);

ScriptRunError wrap_script_error_with_context(std::string_view script, ProjectError error);

} // namespace zel::core
