#include "platform/process/program_search.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace platform {

namespace {

void add_list(std::vector<std::filesystem::path>& folders, std::string_view list, char separator) {
  while (!list.empty()) {
    std::size_t end = list.find(separator);
    std::string_view entry = list.substr(0, end);
    list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);
    if (entry.empty())
      continue;
    std::filesystem::path folder(entry);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(std::move(folder));
  }
}

void add_folder(std::vector<std::filesystem::path>& folders, const std::filesystem::path& folder) {
  if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
    folders.push_back(folder);
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

} // namespace

std::vector<std::filesystem::path>
path_search_candidates(std::string_view name, const std::vector<std::string_view>& path_lists,
                       char separator) {
  std::vector<std::filesystem::path> folders;
  for (std::string_view list : path_lists)
    add_list(folders, list, separator);
  std::vector<std::filesystem::path> candidates;
  candidates.reserve(folders.size());
  for (const auto& folder : folders)
    candidates.push_back(folder / name);
  return candidates;
}

std::vector<std::filesystem::path> windows_search_candidates(std::string_view name,
                                                             const WindowsSearchFolders& folders) {
  std::string file(name);
  // Only the last component decides whether there is an extension ("a.b\\tool" has none),
  // and a '.' that begins it does not make one (".hidden" has none).
  std::size_t last_separator = file.find_last_of("\\/");
  std::size_t start = last_separator == std::string::npos ? 0 : last_separator + 1;
  std::size_t dot = file.rfind('.');
  if (dot == std::string::npos || dot <= start || file.substr(start) == "..")
    file += ".exe";

  std::vector<std::filesystem::path> list;
  if (folders.child_path)
    add_list(list, *folders.child_path, ';');
  add_folder(list, folders.application_dir);
  add_folder(list, folders.system_dir);
  add_folder(list, folders.windows_dir);
  add_list(list, folders.own_path, ';');
  std::vector<std::filesystem::path> candidates;
  for (const auto& folder : list) {
    std::string joined = folder.string();
    if (!joined.ends_with('\\') && !joined.ends_with('/'))
      joined += '\\';
    candidates.emplace_back(joined + file);
  }
  return candidates;
}

bool is_windows_batch_file(const std::filesystem::path& program) {
  std::string extension = lower(program.extension().string());
  return extension == ".bat" || extension == ".cmd";
}

} // namespace platform
