// The folders a page can ask for by name ("appData", "download", "home", ...): the user's
// XDG folders, and the application's own folders named after its identifier.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace webview {

// "$XDG_CONFIG_HOME/{identifier}", where the framework keeps its own files (window state).
std::expected<std::filesystem::path, std::string> app_config_dir(std::string_view identifier);

// The folder named `name` for an application with this identifier; the failure names what
// is unknown or cannot be resolved.
std::expected<std::filesystem::path, std::string> base_directory(std::string_view name,
                                                                 std::string_view identifier);

} // namespace webview
