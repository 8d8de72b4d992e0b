// The folders a page can ask for by name ("appData", "download", "home", ...): the user's
// XDG folders, and the application's own folders named after its identifier.
#pragma once

#include "base/error/error_family.hpp"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace webview {

// A name that is none of the folders a page can ask for.
struct UnknownBaseDirectory {
  std::string name;
  std::string message() const { return "unknown base directory \"" + name + "\""; }
};

// A known folder that this session cannot tell (no home folder, no run-time folder).
struct UnresolvedBaseDirectory {
  std::string name;
  std::string message() const { return "the " + name + " directory cannot be resolved"; }
};

using BaseDirError = base::ErrorFamily<UnknownBaseDirectory, UnresolvedBaseDirectory>;

// "$XDG_CONFIG_HOME/{identifier}", where the framework keeps its own files (window state).
std::expected<std::filesystem::path, BaseDirError> app_config_dir(std::string_view identifier);

// The folder named `name` for an application with this identifier.
std::expected<std::filesystem::path, BaseDirError> base_directory(std::string_view name,
                                                                  std::string_view identifier);

} // namespace webview
