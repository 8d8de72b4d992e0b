// The application's folders under `~/.brackenfold`, the shell's atomic write of small state
// files, the check of a folder the user typed, and the extra environment of child processes.
#pragma once

#include "base/error/error_family.hpp"
#include "desktop/records/app_error.hpp"
#include "desktop/records/env_var_method.hpp"

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace desktop::environment {

using Path = std::filesystem::path;

// The application log in the logs folder, and the folder of error-report archives beside it.
inline constexpr std::string_view kAppLogFileName = "brackenfold.log";
inline constexpr std::string_view kErrorReportsDirName = "error-reports";

// `~/.brackenfold`. Fails with filesystem_error "Could not resolve home directory" when the
// home folder cannot be determined. None of the folder functions creates its folder.
std::expected<Path, AppError> app_home_dir();
std::expected<Path, AppError> archives_dir();
std::expected<Path, AppError> downloads_dir();
// `houdini`: the Houdini builds this application installs for the user on hosts where an
// install needs no administrator (Linux), one `hfs<version>` folder each.
std::expected<Path, AppError> houdini_installs_dir();
std::expected<Path, AppError> projects_dir();
std::expected<Path, AppError> logs_dir();
// `profiles` inside the logs folder: profiler output lives with the logs.
std::expected<Path, AppError> profiles_dir();

// Creates a folder and its missing ancestors. When that creates the app home itself, the
// app home is made 0700, since it holds credentials and tokens.
std::expected<void, std::error_code> create_app_dir_all(const Path& dir);

// Replaces the file whole through a unique temporary beside it, creating its folder first
// (see create_app_dir_all). `mode` is the new file's permissions before the umask; secret
// files pass base::fs::kPrivateFileMode. The error is the operating system's, unlabelled.
std::expected<void, std::error_code>
atomic_write(const Path& path, std::string_view bytes,
             std::filesystem::perms mode = static_cast<std::filesystem::perms>(0666));

// Why a path given as text cannot be used as an absolute folder path.
struct PathNotAbsolute {
  std::string path;
  std::string message() const { return "Path must be absolute: " + path; }
};
struct PathInaccessible {
  std::string path;
  std::error_code error;
  std::string message() const;
};
using PathError = base::ErrorFamily<PathNotAbsolute, PathInaccessible>;

// The final form of an absolute folder path that exists: links followed, "." and ".."
// resolved.
std::expected<Path, PathError> canonical_absolute_path(std::string_view text);

using EnvMap = std::map<std::string, std::string>;
using EnvMethodMap = std::map<std::string, EnvVarMethod>;

// Combines a new value with the value already set: prepend and append join the two with
// `separator` when the existing value is present and not empty; otherwise the new value
// stands alone.
std::string merge_env_value(EnvVarMethod method, std::string_view new_value,
                            std::optional<std::string_view> existing, char separator);
// The same, with the host's path-list separator.
std::string merge_env_value(EnvVarMethod method, std::string_view new_value,
                            std::optional<std::string_view> existing);

// The variables to set on a Houdini, hython or script child on top of what it inherits:
// HOUDINI_PACKAGE_DIR (with a packages folder), HOUDINI_USER (the project name), then each
// project variable merged with the application's own value by its method (set when none).
EnvMap build_child_env(const std::optional<Path>& packages_dir, std::string_view project_name,
                       EnvMap variables, const EnvMethodMap& methods);

} // namespace desktop::environment
