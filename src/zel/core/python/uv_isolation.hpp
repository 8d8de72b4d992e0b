// What keeps the package manager's uv apart from any other uv set-up on the machine: the
// variables given to every uv process and the `uv.toml` it is pointed at.
#pragma once

#include "zel/core/error/python_error.hpp"

#include <expected>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zel::core {

using EnvPairs = std::vector<std::pair<std::string, std::string>>;

// UV_CACHE_DIR, UV_CONFIG_FILE, UV_NO_SYNC, UV_SYSTEM_PYTHON, UV_PYTHON_INSTALL_DIR and
// UV_PYTHON_DOWNLOADS, in that order, for the home folder.
EnvPairs uv_isolation_env_for(const std::filesystem::path& zel_home);
// The same for `<zel home>`, or `HomeDirNotFound`.
std::expected<EnvPairs, PythonError> uv_isolation_env();

// The two lines of `uv.toml`: a comment, then `cache-dir` as a TOML string of
// `<zel home>/uv-cache` with forward slashes.
std::string uv_toml_text(const std::filesystem::path& zel_home);

// Creates `uv-cache` and `uv-config` and (re)writes `uv-config/uv.toml`.
std::expected<void, PythonError> configure_uv_isolation(const std::filesystem::path& zel_home);

} // namespace zel::core
