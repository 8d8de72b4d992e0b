// Runs ensure_uv_executable once in this process and prints the outcome: the executable's path
// (exit code 0) or the error's message (exit code 1).
#include "zel/core/python/uv_install.hpp"

#include <cstdio>

int main() {
  auto executable = zel::core::ensure_uv_executable();
  if (!executable) {
    std::fprintf(stderr, "%s\n", executable.error().message().c_str());
    return 1;
  }
  std::printf("%s\n", executable->c_str());
  return 0;
}
