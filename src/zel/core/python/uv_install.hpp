// The package manager's own copy of uv, pinned to one release: downloaded on first use,
// checked against the release's published SHA-256, and kept under `<zel home>/tools`.
#pragma once

#include "zel/core/error/python_error.hpp"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace zel::core {

inline constexpr std::string_view kUvVersion = "0.5.9";

// The release asset of this host on the release origin (base/endpoints).
std::string uv_download_url();

// Downloads the release asset and its ".sha256", checks one against the other, and puts the
// executable at `destination` (made executable) by one rename from a temporary beside it, so
// that a half-written executable never stands there. Nothing is written on any failure.
std::expected<void, PythonError> download_uv(const std::filesystem::path& destination);

// `<zel home>/tools/uv` (with the host's executable suffix), downloaded when missing, then the
// isolation set-up, on every call. An existing executable is trusted; first installs of
// several threads or processes are serialised by a lock file, so only one downloads.
std::expected<std::filesystem::path, PythonError> ensure_uv_executable();

// ensure_uv_executable, the path dropped.
std::expected<void, PythonError> ensure_uv_available();

} // namespace zel::core
