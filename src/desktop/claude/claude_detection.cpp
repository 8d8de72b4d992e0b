#include "desktop/claude/claude_detection.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/home.hpp"
#include "platform/host.hpp"

namespace desktop::claude {
namespace {

namespace fs = std::filesystem;

// The entries of a path list as the host splits it. On Windows a stretch in double quotes may
// hold the separator and the quotes are dropped; elsewhere the separator alone splits.
std::vector<std::string> path_entries(std::string_view list) {
  const char separator = platform::host().path_list_separator;
  const bool quotes = separator == ';';
  std::vector<std::string> entries(1);
  bool quoted = false;
  for (const char c : list) {
    if (quotes && c == '"') {
      quoted = !quoted;
    } else if (c == separator && !quoted) {
      entries.emplace_back();
    } else {
      entries.back().push_back(c);
    }
  }
  return entries;
}

} // namespace

bool claude_code_present(const std::optional<fs::path>& home,
                         std::optional<std::string_view> path_variable) {
  std::error_code ec;
  if (home && fs::is_directory(*home / ".claude", ec))
    return true;
  if (!path_variable)
    return false;
  const std::string program = "claude" + std::string(platform::host().executable_suffix);
  for (const std::string& entry : path_entries(*path_variable)) {
    if (fs::is_regular_file(fs::path(entry) / program, ec))
      return true;
  }
  return false;
}

bool get_claude_code_detected() {
  const char* path = std::getenv("PATH");
  return claude_code_present(platform::home_dir(),
                             path ? std::optional<std::string_view>(path) : std::nullopt);
}

} // namespace desktop::claude
