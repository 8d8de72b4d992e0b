// Paths as the UTF-8 text that configuration files hold, both ways.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zel::config {

std::filesystem::path path_from_text(std::string_view text);
// None when the path has no UTF-8 form (bytes or wide characters that are not Unicode text).
std::optional<std::string> path_text(const std::filesystem::path& path);

} // namespace zel::config
