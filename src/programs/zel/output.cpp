#include "programs/zel/output.hpp"

#include <cstdio>

namespace zel_cli {

void say(std::string_view line) {
  fmt::print(stdout, "{}\n", line);
  std::fflush(stdout);
}

int fail(std::string_view message) {
  std::fflush(stdout);
  while (!message.empty() && message.back() == '\n')
    message.remove_suffix(1);
  fmt::print(stderr, "error: {}\n", message);
  std::fflush(stderr);
  return kExitFailed;
}

} // namespace zel_cli
