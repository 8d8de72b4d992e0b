// The environment prepared for a package's child process (`PackageEnv`) and how it is laid
// over the child's environment map.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace zel::core {

struct PackageEnv {
  std::map<std::string, std::string> vars;
  // Put in front of `PATH` (the executables folder of a virtual environment).
  std::optional<std::filesystem::path> path_prepend;
};

// Sets every variable, then puts `path_prepend` before the old `PATH`: the map's own entry,
// else the process's when it is valid UTF-8. Joined with the host's path-list separator.
void apply_package_env(const PackageEnv& env, std::map<std::string, std::string>& target);

} // namespace zel::core
