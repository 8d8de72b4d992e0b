// Linux: the link /proc/<pid>/exe for the program and the path column of /proc/<pid>/maps for
// every mapped file, each compared with the folder's canonical path.
#include "platform/process/folder_users.hpp"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace platform {
namespace {

namespace fs = std::filesystem;

// The kernel's mark on a file that was removed or replaced while in use.
constexpr std::string_view kDeleted = " (deleted)";

std::string_view without_deleted_mark(std::string_view path) {
  if (path.ends_with(kDeleted))
    path.remove_suffix(kDeleted.size());
  return path;
}

bool inside(std::string_view path, std::string_view folder_with_slash) {
  return without_deleted_mark(path).starts_with(folder_with_slash);
}

std::string read_link(const fs::path& link) {
  std::error_code ec;
  const fs::path target = fs::read_symlink(link, ec);
  return ec ? std::string() : target.string();
}

// A maps line is "address perms offset dev inode   path": the path, when there is one, starts
// at the line's first '/'.
bool maps_a_file_inside(const fs::path& maps, std::string_view folder_with_slash) {
  std::ifstream in(maps);
  for (std::string line; std::getline(in, line);) {
    const auto slash = line.find('/');
    if (slash != std::string::npos &&
        inside(std::string_view(line).substr(slash), folder_with_slash))
      return true;
  }
  return false;
}

std::string short_name(const fs::path& process) {
  std::ifstream in(process / "comm");
  std::string name;
  std::getline(in, name);
  return name;
}

} // namespace

std::vector<FolderUser> processes_using_folder(const fs::path& folder) {
  std::error_code ec;
  const fs::path canonical = fs::canonical(folder, ec);
  if (ec)
    return {};
  std::string prefix = canonical.string();
  if (!prefix.ends_with('/'))
    prefix += '/';

  std::vector<FolderUser> users;
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    const std::string exe = read_link(it->path() / "exe");
    if (!(!exe.empty() && inside(exe, prefix)) && !maps_a_file_inside(it->path() / "maps", prefix))
      continue;
    std::string program =
        exe.empty() ? short_name(it->path())
                    : fs::path(std::string(without_deleted_mark(exe))).filename().string();
    users.push_back({static_cast<std::uint32_t>(std::stoul(name)), std::move(program)});
  }
  std::sort(users.begin(), users.end(),
            [](const FolderUser& a, const FolderUser& b) { return a.pid < b.pid; });
  return users;
}

} // namespace platform
