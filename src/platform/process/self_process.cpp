#include "platform/process/self_process.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace platform {

std::vector<std::string> own_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string cmdline{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start < cmdline.size()) {
    const auto end = cmdline.find('\0', start);
    args.push_back(cmdline.substr(start, end - start));
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return args;
}

const std::filesystem::path& own_executable() {
  static const std::filesystem::path path = [] {
    std::error_code error;
    auto resolved = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path("/proc/self/exe") : resolved;
  }();
  return path;
}

std::filesystem::path current_dir() {
  std::error_code error;
  auto dir = std::filesystem::current_path(error);
  return error ? std::filesystem::path() : dir;
}

std::error_code replace_process(const std::filesystem::path& program,
                                const std::vector<std::string>& argv) {
  std::vector<std::string> copy = argv;
  std::vector<char*> raw;
  for (auto& a : copy)
    raw.push_back(a.data());
  raw.push_back(nullptr);
  std::fflush(nullptr);
  ::execv(program.c_str(), raw.data());
  return {errno, std::system_category()};
}

void exit_immediately(int code) {
  std::fflush(nullptr);
  ::_exit(code);
}

} // namespace platform
