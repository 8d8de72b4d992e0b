// Linux: /proc/<pid>/stat for the state (a zombie is gone), /proc/<pid>/comm for the name and
// the link /proc/<pid>/exe for the executable.
#include "platform/process/process_table.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>

namespace platform {
namespace {

std::optional<std::string> read_small_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return std::nullopt;
  std::string text;
  std::array<char, 512> buffer;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n <= 0)
      break;
    text.append(buffer.data(), static_cast<std::size_t>(n));
    if (text.size() > 4096)
      break;
  }
  ::close(fd);
  return text;
}

// The state letter of "pid (comm) S ...": the name may hold spaces and parentheses, so the
// letter follows the last ")".
std::optional<char> process_state(const std::string& stat) {
  const auto close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size())
    return std::nullopt;
  return stat[close + 2];
}

} // namespace

std::map<std::uint32_t, ProcessEntry> process_table_for_pids(std::span<const std::uint32_t> pids) {
  std::map<std::uint32_t, ProcessEntry> table;
  for (const std::uint32_t pid : pids) {
    if (pid == 0 || table.contains(pid))
      continue;
    const std::string folder = "/proc/" + std::to_string(pid);
    auto stat = read_small_file(folder + "/stat");
    if (!stat)
      continue;
    const auto state = process_state(*stat);
    if (!state || *state == 'Z' || *state == 'X')
      continue;
    ProcessEntry entry;
    if (auto comm = read_small_file(folder + "/comm")) {
      if (!comm->empty() && comm->back() == '\n')
        comm->pop_back();
      entry.name = std::move(*comm);
    }
    std::array<char, 4096> link;
    const ssize_t length = ::readlink((folder + "/exe").c_str(), link.data(), link.size());
    if (length > 0 && static_cast<std::size_t>(length) < link.size())
      entry.exe_path = std::string(link.data(), static_cast<std::size_t>(length));
    table.emplace(pid, std::move(entry));
  }
  return table;
}

} // namespace platform
