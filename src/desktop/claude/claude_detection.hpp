// Whether Claude Code looks installed on this machine: its `~/.claude` folder, or its program
// on PATH. Nothing is kept between calls: every call tests again.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace desktop::claude {

// The test itself, over a given home folder and PATH value (none when PATH is not set).
bool claude_code_present(const std::optional<std::filesystem::path>& home,
                         std::optional<std::string_view> path_variable);

// The test over this process's home folder and PATH.
bool get_claude_code_detected();

} // namespace desktop::claude
