// Where a program given by bare name is looked for: the folder lists searched on each host,
// as pure functions so both hosts' rules can be checked anywhere.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {

// Candidates for `name` along PATH-style lists, in order: each list split at `separator`,
// empty entries skipped, a folder met twice tried once.
std::vector<std::filesystem::path>
path_search_candidates(std::string_view name, const std::vector<std::string_view>& path_lists,
                       char separator);

struct WindowsSearchFolders {
  // The PATH of the child's extra environment, when it sets one.
  std::optional<std::string_view> child_path;
  std::filesystem::path application_dir;
  std::filesystem::path system_dir;
  std::filesystem::path windows_dir;
  // The application's own PATH.
  std::string_view own_path;
};

// The Windows search for a bare program name: the child's PATH, the application's folder,
// the system folder, the Windows folder, then the application's PATH; ".exe" is added to a
// name without an extension.
std::vector<std::filesystem::path> windows_search_candidates(std::string_view name,
                                                             const WindowsSearchFolders& folders);

// Whether the program runs through the Windows command interpreter (a .bat or .cmd file,
// in any letter case).
bool is_windows_batch_file(const std::filesystem::path& program);

} // namespace platform
