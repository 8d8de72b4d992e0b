#include "webview/app/relaunch.hpp"

#include "base/log/log.hpp"
#include "platform/os_error.hpp"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace webview {

void relaunch_self() {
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
  std::vector<char*> argv;
  for (auto& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv("/proc/self/exe", argv.data());
  base::log::error("webview::app", "restart failed: {}", platform::os_error_text(errno));
}

} // namespace webview
