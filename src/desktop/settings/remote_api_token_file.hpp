// The file that holds the remote-control API's bearer token for the programs beside the
// application (its MCP server and command-line client): written whenever the API starts and
// whenever the token changes while the file is kept, so that a terminal user finds the token
// without signing in to reach Settings.
#pragma once

#include "desktop/records/app_error.hpp"

#include <expected>
#include <filesystem>

namespace desktop::settings {

// <app home>/remote-api-token; nothing made.
std::expected<std::filesystem::path, AppError> remote_api_token_path();

// The stored token (made on first use), written whole and atomically, readable by the user
// alone.
std::expected<void, AppError> write_remote_api_token_file();

} // namespace desktop::settings
